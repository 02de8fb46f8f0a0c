// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace tarmelon {

// What a screen reader sees of the window: the window itself as a window, its
// panels as groupings (not as frames, which Orca would take for windows that
// are never active, and whose every event it would drop), the records as a
// table of ten rows of a name and a time, and the board as an 8 x 8 table
// whose cells say what they hold. Installed before the window is built.
QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object);

// Has a screen reader say `words` of `widget` (a panel, or the board for
// its focus cell) at once. Qt 6.8 announces them; a cell's new name it
// hears from the name's change. Qt 6.4 sends no announcements and Orca 43
// reads no changed name or description that Qt 6.4 reports; but it reads an
// object that gets the focus, and a fresh one it has not met: the object's
// name and description must say the words.
void ReadOut(QWidget *widget, const QString &words);
// Whether a move's news is also the focus cell's description, for ReadOut
// to read; with announcements it is not, lest the focus read say it twice.
constexpr bool NewsInDescription = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

} // namespace tarmelon
