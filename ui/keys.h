// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard as the window's replies and boxes meet it: repeats of a held
// key told apart, and the last key pressed, until it is seen up.

#include <QApplication>
#include <QSet>

#include <functional>

class QEvent;
class QKeyEvent;
class QObject;

namespace tarmelon {

// Tells the repeats of a held key from fresh presses, by the X server's
// time. The X server repeats a held key as a release and a press of the
// same time; Qt's X11 plugin marks the two as a repeat only when the press
// is already read from the server as it handles the release. On a busy
// machine the press often comes a moment later, unmarked: a fresh press to
// whatever has the focus, a box that opened meanwhile too. A press is a
// repeat when Qt says so, or when the key event just before it was the
// release of the same key at the same time, which no hand can do.
class RepeatMarks {
public:
    // Each key event as it comes from the window system, in order; its time
    // 0 when it has none.
    bool Repeat(bool press, quint32 code, quint64 time, bool marked);

private:
    bool released_ = false; // the event before was a release,
    quint32 code_ = 0;      // of this key,
    quint64 time_ = 0;      // at this time
};

// The application, which meets every key from the window system before any
// event filter (Qt's bridge to a screen reader among them, which hands on
// copies without the time): a repeat that Qt left unmarked is handed on
// marked.
class Application : public QApplication {
public:
    Application(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;

private:
    RepeatMarks repeats_;
};

// Orca stops speaking at each key pressed, when it gets round to the key,
// and that may be after it has begun to say the game's reply to that very
// key: the reply is lost. So what the game says in reply to a key waits
// until the key is up again; a reply to a click or to a screen
// reader's own action goes at once. Orca 48 cuts speech off for every key
// pressed (input_event.py, KeyboardEvent._present) as it handles the key
// (input_event_manager.py, InputEventManager.process_keyboard_event), which
// it hears from the X server on its own time, after object events it took
// up before. Orca 43 does the same (event_manager.py,
// EventManager._processKeyboardEvent) as a listener Qt's bridge waits for,
// but for 100 ms only (Qt's QSpiApplicationAdaptor::eventFilter). Remove
// once Orca handles a key before the events the key caused. WatchKeys starts
// watching the keys the application is given, once, before its window takes
// any.
void WatchKeys();
// `then`, once the last key pressed is up (at once if it is), unless
// `context` is gone;
// in place of what waits for the same context of the same kind (not 0).
void OnceKeysUp(QObject *context, std::function<void()> then, int kind = 0);
// What waits for `context` in `kind` (not 0) waits no more.
void DropWaiting(QObject *context, int kind);
// Takes `keys` for up, as a box gone takes the keys pressed in it.
void ForgetKeys(const QSet<int> &keys);
// Once a window that opened over the one a key was pressed in is active:
// Qt drops every key event for a window a box blocks, so the release of a
// key let go before the box took the keyboard is never seen. The display
// is asked whether the key is still down (X11), or it is taken for up
// (Wayland tells no client of keys pressed while another had the keyboard).
void SettleKeys();
// A key event's key, the same for its press and its release, its repeats
// too.
int KeyOf(const QKeyEvent *event);
// KeyOf, but -1 for what is not a key press or release, or is a repeat of a
// key held down.
int KeyCode(const QEvent *event);

} // namespace tarmelon
