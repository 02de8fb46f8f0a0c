// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys.h"

#include <QKeyEvent>
#include <QPointer>

#include <cstdlib>
#include <memory>
#include <optional>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace tarmelon {

bool RepeatMarks::Repeat(bool press, quint32 code, quint64 time, bool marked)
{
    const bool repeat = marked || (press && released_ && code == code_ && time != 0 && time == time_);
    released_ = !press;
    code_ = code;
    time_ = time;
    return repeat;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A key from the window system comes first to the window, whose handler
    // hands the same event on to the widget with the focus.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous()
        || !receiver->isWindowType())
        return QApplication::notify(receiver, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool press = event->type() == QEvent::KeyPress;
    if (!repeats_.Repeat(press, key->nativeScanCode(), key->timestamp(), key->isAutoRepeat()) || key->isAutoRepeat())
        return QApplication::notify(receiver, event);
    QKeyEvent repeat(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), true, key->count(), key->device());
    repeat.setTimestamp(key->timestamp());
    const bool done = QApplication::notify(receiver, &repeat);
    event->setAccepted(repeat.isAccepted());
    return done;
}

namespace {

// The last key the window was given, until it is seen come up, and what
// waits for that.
class KeyWatch : public QObject {
public:
    using QObject::QObject;
    // The last key pressed, while it is down: replies wait for that one only,
    // so that a release never seen (a key let go in another window, one that
    // Qt's bridge held back for a widget gone) holds nothing up past the next
    // key.
    int last = -1;
    struct Waiting {
        QPointer<QObject> context;
        int kind;
        std::function<void()> then;
    };
    QList<Waiting> waiting;

    bool eventFilter(QObject *, QEvent *event) override
    {
        const int key = KeyCode(event);
        if (key >= 0 && event->type() == QEvent::KeyPress) {
            last = key;
        } else if (key >= 0 && event->type() == QEvent::KeyRelease) {
            if (key == last)
                Release();
        } else if (event->type() == QEvent::ApplicationStateChange
                   && static_cast<QApplicationStateChangeEvent *>(event)->applicationState()
                          != Qt::ApplicationActive) {
            Release();
        }
        return false;
    }
    // After the key event that ends the wait is handled.
    void Release()
    {
        last = -1;
        QMetaObject::invokeMethod(
            this,
            [this] {
                while (last < 0 && !waiting.isEmpty()) {
                    const Waiting next = waiting.takeFirst();
                    if (next.context)
                        next.then();
                }
            },
            Qt::QueuedConnection);
    }
};

QPointer<KeyWatch> keyWatch;

// Whether the display has the key of this code down; nothing where it does
// not tell.
std::optional<bool> DisplayHasDown(int code)
{
#if QT_CONFIG(xcb)
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && code >= 0 && code < 256) {
        xcb_connection_t *display = x11->connection();
        // Qt's offscreen platform answers as X11, with no connection.
        if (!display || xcb_connection_has_error(display))
            return std::nullopt;
        const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
            xcb_query_keymap_reply(display, xcb_query_keymap(display), nullptr), &std::free);
        if (keymap)
            return (keymap->keys[code / 8] >> (code % 8)) & 1;
    }
#else
    Q_UNUSED(code);
#endif
    return std::nullopt;
}

} // namespace

void WatchKeys()
{
    // Before Qt's bridge to a screen reader starts, whose filter then runs
    // first: while a screen reader listens, the bridge holds each key back
    // until the screen reader has seen it, then hands it on, and only that
    // is the key the window acts on.
    if (!keyWatch && qApp) {
        keyWatch = new KeyWatch(qApp);
        qApp->installEventFilter(keyWatch);
    }
}

void OnceKeysUp(QObject *context, std::function<void()> then, int kind)
{
    if (!keyWatch || keyWatch->last < 0)
        return then();
    // Keys pressed in a burst (a key held, or Qt's bridge handing on keys it
    // held back) say only where they ended: each reading would cut off the
    // one before.
    if (kind)
        keyWatch->waiting.removeIf([&](const KeyWatch::Waiting &w) { return w.context == context && w.kind == kind; });
    keyWatch->waiting.append({QPointer<QObject>(context), kind, std::move(then)});
}

void DropWaiting(QObject *context, int kind)
{
    if (keyWatch)
        keyWatch->waiting.removeIf([&](const KeyWatch::Waiting &w) { return w.context == context && w.kind == kind; });
}

void ForgetKeys(const QSet<int> &keys)
{
    if (!keyWatch)
        return;
    if (keyWatch->last >= 0 && keys.contains(keyWatch->last))
        keyWatch->Release();
}

void SettleKeys()
{
    if (keyWatch && keyWatch->last >= 0 && !DisplayHasDown(keyWatch->last).value_or(false))
        keyWatch->Release();
}

int KeyOf(const QKeyEvent *event)
{
    return event->nativeScanCode() ? static_cast<int>(event->nativeScanCode()) : event->key();
}

int KeyCode(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return -1;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->isAutoRepeat() ? -1 : KeyOf(key);
}

} // namespace tarmelon
