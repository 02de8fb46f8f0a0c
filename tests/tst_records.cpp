// SPDX-License-Identifier: GPL-3.0-or-later
// The records table, its file and its layout, the records step after a won
// game, and damaged files read.

#include "scriptedwindow.h"

#include "ui/commands.h"

#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarmelon;
using namespace tarmelon::test;

const QString Zarvel = "Зарвел";
const QString Defaults = "500 600 700 800 900 1000 1100 1200 1300 1400";
const QString Ann650 = "500 600 650:Ann 700 800 900 1000 1100 1200 1300";

static void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

// The file bytes of a table "score[:name] ..." (`name` by default, '_' for a space), laid out apart from the code.
static QByteArray Image(const QString &table, const QString &name = Zarvel)
{
    QByteArray image(2560, '\0');
    for (int n = 0; n < 10; ++n) {
        const QStringList entry = table.split(' ')[n].split(':');
        const QByteArray bytes = QStringEncoder("windows-1251").encode(entry.value(1, name).replace('_', ' '));
        const int score = entry[0].toInt();
        image.replace(n * 128, bytes.size() + 2, QByteArray(1, char(bytes.size())) + '\0' + bytes);
        image.replace((n + 10) * 128, 2, QByteArray(1, char(score)) + char(score >> 8));
    }
    return image;
}

// What stands at a path: a link's target, then a file's bytes or the size of anything else (never opened).
static QByteArray OnDisk(const QString &path)
{
    QFile file(path);
    const bool readable = QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
    return file.symLinkTarget().toUtf8() + (readable ? file.readAll() : QByteArray::number(file.size()));
}

// Where the records file is, and what stands at its path, for a win over what stands there.
enum class Folder { Own, ReadOnly, FullDisk, FullDiskBarTheLock, OthersLink, OthersLinkWhileNaming, OtherEncoding };
enum class Stands { File, ReadOnlyFile, Nothing, HugeFile, Pipe, LinkToZero, LinkToFile, Directory };
// A win over what stands there: the boxes after the name box (none: saved), the reason told in the last.
struct Over { Folder folder; Stands stands; int messages; QString reason; };
// A win in the time of a table entry "seconds:name", another game's file put in place while the name box is
// open, the table shown and saved, and the place entered (0 for none).
struct Place { QString won; QByteArray meanwhile; QString table; int place; };
// HOME, XDG_DATA_HOME and the data folder as the player reads it.
struct Xdg { QByteArray home, data; QString folder; };

class RecordsTest : public QObject {
    Q_OBJECT
    ScriptedWindow window;
    // Many saves: on a RAM disk where there is one, they wait for no disk.
    QTemporaryDir dir{(QFileInfo("/dev/shm").isWritable() ? "/dev/shm" : QDir::tempPath())
                      + "/tarmelon-records-XXXXXX"};

    // The table on the panel, written as for Image.
    QString shown() const
    {
        QStringList table;
        for (int n = 0; n < 10; ++n) {
            const QString name = window.recordName[n];
            table << window.recordScore[n] + (name == Zarvel ? "" : ":" + QString(name).replace(' ', '_'));
        }
        return table.join(' ');
    }
    // Wins a game in the time of a table entry "seconds:name"; types the name.
    void win(const QString &entry)
    {
        Game.SelectState = GameWon;
        Game.ElapsedSeconds = std::int16_t(entry.section(':', 0, 0).toInt());
        window.inputs = {entry.section(':', 1)};
        ShowRecords();
    }

private slots:
    void init() { ResetGame(window = ScriptedWindow(), dir.path()); }

    // From no file: defaults saved, the time entered into the table as the file holds it; the win cleared.
    void aWinTakesItsPlace_data()
    {
        QTest::addColumn<Place>("win");
        const QByteArray none;
        const QString long9 = "900:" + QString(126, u'Щ');
        const auto row = [](const char *name, auto... columns) { QTest::newRow(name) << Place{columns...}; };
        row("an empty name keeps the place", "650:", none, "500 600 650: 700 800 900 1000 1100 1200 1300", 3);
        row("below another game's equal row entered meanwhile, the names shown as they are", "700:<b>Ann</b>&amp;",
            Image("500 600 700:<b>Ann</b>&amp; 800 900 1000 1100 1200 1300 1400"),
            "500 600 700:<b>Ann</b>&amp; 700:<b>Ann</b>&amp; 800 900 1000 1100 1200 1300", 4);
        row("1399 s: place 10", "1399:Ёжик", none, "500 600 700 800 900 1000 1100 1200 1300 1399:Ёжик", 10);
        row("'?' for what the code page lacks, cut to 126 bytes", "50:Li李😀ok" + QString(200, 'x'), none,
            "50:Li??ok" + QString(120, 'x') + " 500 600 700 800 900 1000 1100 1200 1300", 1);
        row("control characters typed or read become spaces", "650:Ann\nB\t\x1a\u0085ob",
            Image("100:Юлия\r\n\x7f 200 300 400 500 600 700 800 900 1000"),
            "100:Юлия___ 200 300 400 500 600 650:Ann_B___ob 700 800 900", 7);
        row("names moved byte for byte, the bytes after record 20 kept", "650:Ann",
            Image("100:Юлия 200 300 400 500 600 700 800 " + long9 + " 1000") + "tail after record 20",
            "100:Юлия 200 300 400 500 600 650:Ann 700 800 " + long9, 7);
        row("no first score: reset", "650:Ann", QByteArray("\x03\x00Bob", 5).leftJustified(1280, '\0'), Ann650, 3);
        row("a zero in place 2 and a negative score stay, and no time takes their places", "650:Ann",
            Image("500 0 -7 800 900 1000 1100 1200 1300 1400"), "500 0 -7 650:Ann 800 900 1000 1100 1200 1300", 4);
        row("no place left meanwhile", "650:Ann", Image("100 200 300 400 500 600 650 650 650 650"),
            "100 200 300 400 500 600 650 650 650 650", 0);
    }
    void aWinTakesItsPlace()
    {
        QFETCH(Place, win);
        window.onDialog = [&](const Dialog &) { // put in the file's place, as another game's save does
            if (!win.meanwhile.isNull())
                WriteAll(dir.filePath("saved"), win.meanwhile),
                    std::filesystem::rename(dir.filePath("saved").toStdString(), RecordsPath().toStdString());
        };
        this->win(win.won);
        QCOMPARE(std::tuple(shown(), int(Game.SelectState), EnteredPlace),
                 std::tuple(win.table, NothingSelected, win.place));
        QCOMPARE(OnDisk(RecordsPath()), Image(win.table) + win.meanwhile.mid(2560));
        // The records file's mode: as any new file's, or as the one replaced.
        WriteAll(dir.filePath("any new file"), {});
        QCOMPARE(QFileInfo(RecordsPath()).permissions(), QFileInfo(dir.filePath("any new file")).permissions());
    }

    // The layout with no disk: the bytes of the default table as the records file's description gives them
    // (which Image follows), and a cut image read, past its end as zeros. Then 100,000 damaged images, seeded:
    // the names still fit their records (and the sanitizer build watches for a read outside the image).
    void theLayoutByteForByteAndDamagedImages()
    {
        const QByteArray image = Image(Defaults);
        QCOMPARE(image.left(8), QByteArray("\x06\x00", 2) + QStringEncoder("windows-1251").encode(Zarvel));
        QCOMPARE(image.mid(1280, 2) + image.mid(2432, 2), QByteArray("\xf4\x01\x78\x05")); // 500 and 1400 s
        recordfile::Places10 cut;
        cut.fill({0, Zarvel});
        cut[0].Score = 0xf4; // the first score cut in half
        QCOMPARE(recordfile::DecodePlaces(image.left(1281)), cut);
        QRandomGenerator random(20240611);
        for (int images = 1; images <= 100'000; ++images) {
            QByteArray damaged = image.left(random.bounded(image.size() + 1));
            for (int m = random.bounded(1, 9); m > 0 && !damaged.isEmpty(); --m) { // at a record's start, or anywhere
                const qsizetype at = random.bounded(damaged.size()), word = random.bounded(0x10000);
                damaged.replace(random.bounded(2) ? at - at % 128 : at, 2, QByteArray(1, char(word)) + char(word >> 8));
            }
            for (const RecordEntry &place : recordfile::DecodePlaces(damaged))
                QVERIFY2(place.Name.size() <= recordfile::MaxNameBytes, qPrintable(QString::number(images)));
        }
    }

    // A win over what stands at the records path, on a full disk, or in a folder named in another encoding:
    // shown, then saved, or warned of.
    void aWinOverWhatStandsThere_data()
    {
        QTest::addColumn<Over>("over");
        const auto row = [](const char *name, auto... columns) { QTest::newRow(name) << Over{columns...}; };
        using enum Folder;
        using enum Stands;
        // Read, then not saved: what is not a table, left as it is.
        row("pipe", Own, Pipe, 2, "");
        row("link to /dev/zero", Own, LinkToZero, 2, "");
        row("20 MB file", Own, HugeFile, 2, "");
        // Saved, or warned of with the reason.
        row("link to a records file", Own, LinkToFile, 0, "");
        row("read-only directory with a writable file", ReadOnly, File, 0, "");
        row("read-only directory with a read-only file", ReadOnly, ReadOnlyFile, 1, qt_error_string(EACCES));
        row("read-only directory with no file", ReadOnly, Nothing, 2, "нельзя записывать"); // defaults, then the record
        // A full disk said as the player says it, whether the lock or the file found no room.
        const char *const full = "На диске с файлом рекордов не осталось места.";
        row("full disk with no room for the lock file", FullDisk, File, 1, full);
        row("full disk with room for the lock file only", FullDiskBarTheLock, File, 1, full);
        // Whatever fs.protected_symlinks says.
        row("another user's link in a sticky folder", OthersLink, File, 2, "другого пользователя");
        row("another user's link put there while the name box is open", OthersLinkWhileNaming, File, 1,
            "другого пользователя");
        row("records file, in a folder named in another encoding", OtherEncoding, File, 0, "");
        row("directory, in a folder named in another encoding", OtherEncoding, Directory, 2,
            "/bad\uFFFD/tarmelon.dat\n"); // readable
    }
    void aWinOverWhatStandsThere()
    {
        QFETCH(Over, over);
        const auto [folder, stands, messages, reason] = over;
        // From run_confined.sh: a folder with shared/, a sticky folder where another user has linked
        // tarmelon.dat to plain/tarmelon.dat. Its link "current" leads to either.
        const QString confined = qEnvironmentVariable("TARMELON_SHARED");
        const auto lead = [&](const QString &to) {
            QFile::remove(confined + "/current");
            return QFile::link(to, confined + "/current");
        };
        const QByteArray badName = QFile::encodeName(dir.path()) + "/bad\xff";
        const auto leave = qScopeGuard([&] {
            QDir::setCurrent(dir.path()), std::filesystem::remove_all(badName.constData());
        });
        const bool fullDisk = folder == Folder::FullDisk || folder == Folder::FullDiskBarTheLock;
        const bool othersLink = folder == Folder::OthersLink || folder == Folder::OthersLinkWhileNaming;
        if (fullDisk)
            DataDir = qEnvironmentVariable("TARMELON_SMALL_DISK");
        else if (othersLink) // the records name leads through the player's own link to a folder
            DataDir = !confined.isEmpty() && QDir(confined).mkpath("plain") && lead("plain") ? confined + "/current"
                                                                                              : "";
        if (DataDir.isEmpty())
            QSKIP("needs run_confined.sh");
        if (folder == Folder::OtherEncoding) { // the game started there
            QVERIFY(::mkdir(badName, 0700) == 0 && ::chdir(badName) == 0);
            Main();
        }
        if (stands == Stands::Pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(RecordsPath()), 0600), 0);
        else if (stands == Stands::LinkToZero || stands == Stands::LinkToFile)
            QVERIFY(QFile::link(stands == Stands::LinkToZero ? "/dev/zero" : "real.dat", RecordsPath()));
        else if (stands == Stands::Directory)
            QVERIFY(QDir().mkpath(RecordsPath() + "/keep"));
        // 15 pages: no copy fits in the 8 left on the small disk.
        const QByteArray tail(stands == Stands::HugeFile ? 20'000'000 : 56 * 1024, 't');
        if (!QFileInfo::exists(RecordsPath()) && stands != Stands::Nothing)
            WriteAll(RecordsPath(), Image(Defaults) + tail); // the file itself, or the link's target
        if (stands == Stands::ReadOnlyFile)
            QFile::setPermissions(RecordsPath(), QFile::ReadOwner);
        if (folder == Folder::ReadOnly) {
            QFile::setPermissions(DataDir, QFile::ReadOwner | QFile::ExeOwner);
            if (QTemporaryDir(DataDir + "/probe").isValid())
                QSKIP("file permissions do not bite this user: run_confined.sh");
        } else if (fullDisk) {
            QFile filler(DataDir + "/filler"); // emptied first when left from the row before, then filling the disk
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && filler.write(QByteArray(256 * 1024, 'f')) > 0);
            QVERIFY(filler.resize(filler.size() - (folder == Folder::FullDiskBarTheLock ? 32 * 1024 : 0)));
        } else if (folder == Folder::OthersLinkWhileNaming) { // put there at the name box, back at the warning
            window.onDialog = [&](const Dialog &d) { QVERIFY(lead(d.kind == "input" ? "shared" : "plain")); };
        } else if (folder == Folder::OthersLink) { // there from the start
            QVERIFY(lead("shared"));
        }
        // The file, and the directory with no new file left in it.
        const auto disk = [] {
            return std::pair(OnDisk(RecordsPath()), QDir(DataDir).entryList(QDir::AllEntries | QDir::Hidden));
        };
        const auto [file, entries] = disk();
        win("650:Ann");
        QFile::setPermissions(DataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Shown, saved or not; the name asked.
        QCOMPARE(std::pair(shown(), int(window.dialogs.size()) - 1), std::pair(Ann650, messages));
        QVERIFY2(window.dialogs.last().text.contains(reason), qPrintable(window.dialogs.last().text));
        const QByteArray saved = QByteArray(file).replace(Image(Defaults), Image(Ann650));
        QCOMPARE(disk(), std::pair(messages ? file : saved, entries));
    }

    // The data folder by the XDG rules: a relative value ignored, bytes that are not UTF-8 kept as they are.
    void theDataFolderFollowsTheXdgRules_data()
    {
        QTest::addColumn<Xdg>("xdg");
        const QString own = QFile::decodeName(::getpwuid(::getuid())->pw_dir) + "/.local/share/tarmelon";
        const QByteArray bad = QFile::encodeName(dir.path()) + "/bad\xff";
        QTest::newRow("a relative XDG_DATA_HOME: HOME's") << Xdg{"/h", "relative/data", "/h/.local/share/tarmelon"};
        QTest::newRow("a relative HOME: the password database's") << Xdg{"relative", {}, own};
        QTest::newRow("an absolute XDG_DATA_HOME") << Xdg{{}, "/d", "/d/tarmelon"};
        QTest::newRow("not UTF-8: made there byte for byte")
            << Xdg{"/h", bad + "/data", dir.path() + "/bad\uFFFD/data/tarmelon"};
    }
    void theDataFolderFollowsTheXdgRules()
    {
        QFETCH(Xdg, xdg);
        const QByteArray homeWas = qgetenv("HOME"), dataWas = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", homeWas), qputenv("XDG_DATA_HOME", dataWas);
            std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString() + "/bad\xff");
        });
        qputenv("HOME", xdg.home), qputenv("XDG_DATA_HOME", xdg.data);
        const QString made = recordfile::DataFolder();
        QCOMPARE(recordfile::Readable(made), xdg.folder);
        if (made != xdg.folder) // reached through a handle: the folder is there
            QVERIFY(QFileInfo(made).isDir());
    }

    // Table k names every place "k"; a save reads table k and writes k + 1.
    void aKilledSaveLeavesTheOldTableOrTheNew()
    {
        const auto table = [](int k) { return Image(Defaults, QString::number(k)) + "tail after record 20"; };
        const auto k = [](const QByteArray &image) { return recordfile::DecodePlaces(image)[0].Name.toInt(); };
        const auto save = [&] {
            return recordfile::Update(recordfile::ReadFile(RecordsPath()),
                                      [&](auto &image) { return std::optional(table(k(image) + 1)); });
        };
        const auto saving = [&](int saves) { // a child process that saves so many times (-1: till killed), within 10 s
            if (const pid_t child = fork(); child != 0)
                return child;
            for (alarm(10); saves < 0 || saves-- > 0;)
                save();
            _exit(0);
        };
        // Kills at random moments, seeded to repeat, over twice the time a child takes to save once.
        const auto start = std::chrono::steady_clock::now();
        ::waitpid(saving(5), nullptr, 0);
        const int spread = int((std::chrono::steady_clock::now() - start) / std::chrono::nanoseconds(2500)) + 1; // µs
        for (int round = 0, last = 0, status = 0; round < 200; ++round) {
            const pid_t child = saving(-1);
            ::usleep(useconds_t(QRandomGenerator(round).bounded(spread)));
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            const QByteArray file = OnDisk(RecordsPath());
            QCOMPARE(WTERMSIG(status), SIGKILL);
            QCOMPARE(file, table(k(file))); // whole
            QVERIFY2(k(file) >= last, qPrintable(QString("round %1: %2 after %3").arg(round).arg(k(file)).arg(last)));
            last = k(file);
        }
        // The last kill's lock is recovered, and an empty one, left before Qt wrote its owner (Qt waits 30 s on it).
        QCOMPARE(save(), QString());
        for (const QString &lock : {RecordsPath() + ".lock", RecordsPath() + ".lock.rmlock"}) {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly)
                    && file.setFileTime(QDateTime::currentDateTime().addSecs(-1), QFileDevice::FileModificationTime));
        }
        QCOMPARE(save(), QString());
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
