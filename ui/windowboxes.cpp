// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two boxes (the name box keeping a won time at any exit), its
// ending on a signal, which answers them, and its one size whatever the
// desktop grants.
#include "mainwindow.h"

#include "commands.h"
#include "keys.h"
#include "game/state.h"
#include "records/records.h"
#include "speech/accessible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace tarmelon {

// The core names the message box's buttons and icons with Qt's own values.
constexpr bool SameValue(int ours, int qts) { return ours == qts; }
static_assert(SameValue(Box::Ok, QMessageBox::Ok) && SameValue(Box::Yes, QMessageBox::Yes)
              && SameValue(Box::No, QMessageBox::No));
static_assert(SameValue(Box::NoIcon, QMessageBox::NoIcon) && SameValue(Box::Warning, QMessageBox::Warning)
              && SameValue(Box::Information, QMessageBox::Information)
              && SameValue(Box::Critical, QMessageBox::Critical)
              && SameValue(Box::Question, QMessageBox::Question));

namespace {

// While a box is open, it answers only keys pressed after it showed: the
// repeats of the key that opened it (the Enter of the last move, or the
// Enter that closed the victory box and opened the name box), held on, pass
// it by, those Qt left unmarked too (the application marks them). A press
// that is no repeat is the player's, even of a key whose release never came:
// it was lost on the way (Qt's bridge to a screen reader drops one held back
// for a widget gone). Once the box is the active window, a screen reader is
// told again what the box holds, when the key that opened it is up (its
// release, if it came before the box took the keyboard, Qt never handed on)
// and the screen reader has done with the key. Orca 48 and 51, handling
// that key late, find the box as the new active window and read it out,
// then cut that off for the same key (input_event_manager.py,
// InputEventManager.process_keyboard_event, then input_event.py,
// KeyboardEvent._present: every key pressed interrupts). Orca 51 also
// speaks a dialog that became its focus without the dialog's description
// (speech_generator.py, SpeechGenerator._generate_accessible_description),
// where the name box keeps the game's time.
class FreshKeys : public QObject {
public:
    // On the box and what it holds, whose filters see a key only once Qt's
    // bridge to a screen reader has handed it on.
    FreshKeys(QWidget *box, const QString &words) : box_(box), words_(words)
    {
        box->installEventFilter(this);
        for (QWidget *part : box->findChildren<QWidget *>())
            part->installEventFilter(this);
    }
    // A release Qt's bridge held back for a box gone is never handed on: the
    // keys pressed in it are taken for up.
    ~FreshKeys() override
    {
        QTimer::singleShot(0, qApp, [keys = pressed_] { ForgetKeys(keys); });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box_ && event->type() == QEvent::WindowActivate && !std::exchange(told_, true)) {
            SettleKeys();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            ReadOut(box_, words_, true);
#endif
            // Qt 6.4 has no announcements, and a stand-in taking the focus,
            // as ReadOut has it, would take Orca 43's focus off the box's
            // button.
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // A key pressed in the box repeats as it is held (a letter of the
        // name, Backspace), and no other. A busy X server's repeat may come
        // as a release Qt left unmarked, then a press the application
        // marked: that key is still held in the box.
        const auto *pressedKey = static_cast<QKeyEvent *>(event);
        const int released = std::exchange(released_, -1);
        if (pressedKey->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress && KeyOf(pressedKey) == released)
                pressed_.insert(released);
            return !pressed_.contains(KeyOf(pressedKey));
        }
        // Neither is kept from the box: the keys' watch must see a release.
        const int key = KeyCode(event);
        if (event->type() == QEvent::KeyRelease) {
            // Seen again on its way up from a part that left it to the box.
            if (pressed_.remove(key) || key == released)
                released_ = key;
        } else {
            pressed_.insert(key);
            // The player answers the box: what it holds, told once more after
            // that, would come after the box.
            DropReading(box_);
        }
        return false;
    }

private:
    QWidget *box_;
    QString words_;
    bool told_ = false;
    QSet<int> pressed_; // and not yet seen up
    int released_ = -1; // one of those, in the event just before
};

// A box's title and text as one utterance.
QString BoxWords(const QString &title, const QString &text)
{
    const bool ended = title.endsWith(u'!') || title.endsWith(u'?') || title.endsWith(u'.');
    return title + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + text;
}

} // namespace

Box::Button MainWindow::MessageBox(const QString &text, const QString &title, unsigned buttons,
                                   Box::Icon icon)
{
    if (EndAsked()) // answered as Escape would, unseen
        return (buttons & Box::No) ? Box::No : Box::Ok;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text,
                    QMessageBox::StandardButtons(static_cast<int>(buttons)),
                    isVisible() ? this : nullptr);
    // Paths and the system's reasons are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    // The buttons speak Russian whatever the system's language.
    for (const auto &[button, word] : {std::pair(QMessageBox::Ok, QStringLiteral("ОК")),
                                       std::pair(QMessageBox::Yes, QStringLiteral("&Да")),
                                       std::pair(QMessageBox::No, QStringLiteral("&Нет"))})
        if (QAbstractButton *shown = box.button(button))
            shown->setText(word);
    // The text labels the box (BoxAccessible), saying its title too.
    if (auto *said = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        said->setAccessibleName(BoxWords(title, text));
        said->setBuddy(&box);
    }
    FreshKeys fresh(&box, BoxWords(title, text));
    const auto pressed = static_cast<unsigned>(box.exec());
    if (pressed == Box::Yes || pressed == Box::No)
        return static_cast<Box::Button>(pressed);
    return (buttons & Box::No) ? Box::No : Box::Ok;
}

namespace {
MainWindow *naming = nullptr; // whose name box KeepWinAtExit watches
} // namespace

MainWindow::~MainWindow()
{
    AfterEachHandler(nullptr);
    if (naming == this)
        naming = nullptr;
}

void MainWindow::KeepWinAtExit()
{
    naming = this;
    // Registered as the box first opens, the hook runs before anything set
    // up until then is taken down by the exit.
    static const bool registered = std::atexit([] {
        if (naming && naming->nameBox_) {
            AskToEnd(); // any box after it answered unseen
            EnterWinAtExit(naming->nameBox_->textValue());
        }
    }) == 0;
    Q_UNUSED(registered);
}

QString MainWindow::InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    if (EndAsked()) // what the box would hold, unseen
        return defaultText;
    QInputDialog dialog(isVisible() ? this : nullptr);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // Russian whatever the system's language, as in MessageBox.
    dialog.setOkButtonText(QStringLiteral("ОК"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // Before typing a name, the player who cannot see the clock hears the
    // time, as the name field's label: so it stays on a braille display
    // beside the name typed, where Orca shows a field's label and text.
    const QString prompted = prompt + QStringLiteral(". Время игры, секунд: ") + QString::number(Game.ElapsedSeconds);
    // The field's name, which Qt takes from the label's text, says the same,
    // lest Orca 51 read the prompt twice.
    for (QWidget *said : {static_cast<QWidget *>(dialog.findChild<QLabel *>()),
                          static_cast<QWidget *>(dialog.findChild<QLineEdit *>())})
        if (said)
            said->setAccessibleName(prompted);
    nameBox_ = &dialog;
    KeepWinAtExit();
    FreshKeys fresh(&dialog, BoxWords(title, prompted));
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Still shown, the box was neither confirmed nor cancelled: its loop was
    // ended under it, as newer Qt ends every loop when the display is lost.
    // The name typed so far is the player's, as at a logout.
    const QString name = confirmed || dialog.isVisible() ? dialog.textValue() : QString();
    nameBox_ = nullptr;
    return name;
}

namespace {
int signalSocket[2] = {-1, -1};

void OnEndSignal(int)
{
    const char any = 0;
    [[maybe_unused]] const auto written = ::write(signalSocket[1], &any, 1);
}
} // namespace

void MainWindow::EndOnSignals()
{
    // The handler only writes a byte; the window hears it in its own time.
    if (signalSocket[0] < 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSocket) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    auto *notifier = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char any;
        while (::read(signalSocket[0], &any, 1) > 0) {
        }
        EndOnRequest();
    });
}

void MainWindow::EndOnRequest()
{
    if (ProgramEnding())
        return;
    AskToEnd();
    // A handler waits under the box: it goes on, and the program ends after it.
    if (nameBox_)
        nameBox_->accept();
    else if (QWidget *box = QApplication::activeModalWidget())
        box->close();
    else
        close();
}

bool MainWindow::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::UpdateRequest && oneSizeLost_)
        QMetaObject::invokeMethod(this, [this] { TakeBackOneSize(); }, Qt::QueuedConnection);
    return done;
}

void MainWindow::TakeBackOneSize()
{
    if (std::exchange(oneSizeLost_, false) && (windowState() & OneSize))
        setWindowState(windowState() & ~OneSize);
}

} // namespace tarmelon
