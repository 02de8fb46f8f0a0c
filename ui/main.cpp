// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "commands.h"
#include "desktopstyle.h"
#include "keys.h"
#include "mainwindow.h"
#include "records/recordfile.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <unistd.h>

namespace {

// The game's own options. The rest of a command line is Qt's (-style,
// -platform, -reverse, ...), taken out by QApplication, or unknown.
struct Options {
    QCommandLineParser parser;
    const QCommandLineOption dataFolder{
        QStringLiteral("data-folder"),
        QStringLiteral("Хранить рекорды в $XDG_DATA_HOME/tarmelon (обычно ~/.local/share/tarmelon), "
                       "а не в текущей папке.")};

    Options()
    {
        // Qt's -reverse is one word, not -r -e -v ...
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral("Тармелон — головоломка из красных и синих сфер."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataFolder);
        parser.parse(QCoreApplication::arguments());
    }
};

// --help and --version answer in the terminal before Qt looks for a display.
void AnswerHelpAndVersion(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tarmelon::SetUpApplication(app);
    Options options;
    for (const QString &asked : {QStringLiteral("help-all"), QStringLiteral("help"), QStringLiteral("version")})
        if (options.parser.isSet(asked)) // answers and exits
            options.parser.process({QCoreApplication::arguments().first(), QStringLiteral("--") + asked});
}

// Without a display Qt aborts with a core dump and advice to reinstall. A
// platform or display named outright is left to Qt.
bool DisplayMissing(int argc, char *argv[])
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg = argv[i]; arg == "-platform" || arg == "--platform" || arg == "-display")
            return false;
    return true;
}

// A display that is named but cannot be reached makes Qt abort with a core
// dump and advice to reinstall, after its own and Wayland's lines. While Qt
// connects, standard error is held back; on success it is let through as
// written, on failure the player gets one line and status 1.
class Connecting {
public:
    Connecting()
    {
        std::fflush(stderr);
        stderr_ = ::dup(STDERR_FILENO);
        if (held_ && stderr_ >= 0)
            ::dup2(::fileno(held_), STDERR_FILENO);
        previous_ = qInstallMessageHandler(Failed);
    }
    ~Connecting()
    {
        qInstallMessageHandler(previous_);
        Restore();
        if (!held_)
            return;
        std::rewind(held_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(held_);
    }
    Connecting(const Connecting &) = delete;
    Connecting &operator=(const Connecting &) = delete;

private:
    static void Restore()
    {
        std::fflush(stderr);
        if (stderr_ >= 0)
            ::dup2(stderr_, STDERR_FILENO);
    }
    static void Failed(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtFatalMsg) // held back with the rest
            return previous_(type, context, message);
        Restore();
        std::fprintf(stderr, "tarmelon: нет связи с дисплеем (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n",
                     qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    static inline int stderr_ = -1;
    static inline QtMessageHandler previous_ = nullptr;
    FILE *held_ = std::tmpfile();
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(TARMELON_VERSION));
    // A plain start has nothing to answer, and starts without that detour.
    if (argc > 1)
        AnswerHelpAndVersion(argc, argv);
    if (DisplayMissing(argc, argv)) {
        std::fputs("tarmelon: нет дисплея: не заданы ни DISPLAY, ни WAYLAND_DISPLAY.\n", stderr);
        return 1;
    }
    tarmelon::PreferDesktopsTitleBar();
    tarmelon::PassOnStartupToken();
    std::optional<Connecting> connecting(std::in_place);
    tarmelon::Application app(argc, argv);
    connecting.reset();
    tarmelon::SetUpApplication(app);
    tarmelon::FollowDarkDesktop(app);
    const Options options;
    // An unknown argument is no reason not to play.
    if (const QStringList unknown = options.parser.unknownOptionNames() + options.parser.positionalArguments();
        !unknown.isEmpty())
        std::fprintf(stderr, "tarmelon: пропущены неизвестные параметры: %s\n", qPrintable(unknown.join(u", ")));
    tarmelon::MainWindow form1;
    tarmelon::SetWindow(&form1);
    form1.EndOnSignals();
    tarmelon::Main();
    if (options.parser.isSet(options.dataFolder))
        tarmelon::KeepRecordsIn(tarmelon::recordfile::DataFolder());
    form1.show();
    return QApplication::exec();
}
