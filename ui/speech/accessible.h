// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QAccessibleInterface;
class QObject;
class QRect;
class QString;
class QWidget;

namespace tarmelon {

// What the accessible board asks of the board it stands for. The cells'
// words come from the game's own state.
class SpokenBoard {
public:
    virtual ~SpokenBoard() = default;
    virtual const QWidget *BoardWidget() const = 0;
    virtual int FocusCell() const = 0;
    // The selected sphere's cell as the marker shows it, -1 with none.
    virtual int SelectedCell() const = 0;
    // What the last click or key on the focus cell did, where a screen
    // reader reads it as the cell's description.
    virtual QString CellNews(int cell) const = 0;
    // The cell's visible square on the screen.
    virtual QRect CellScreenRect(int cell) const = 0;
    // A press of the cell's action: what a click on it does.
    virtual void PressCell(int cell) = 0;
};

// What a screen reader sees of the window: the window itself as a window, its
// panels as groupings (not as frames, which Orca would take for windows that
// are never active, and whose every event it would drop), the records as a
// table of ten rows of a name and a time, and the board as an 8 x 8 table
// whose cells say what they hold and press as a click. Installed before the
// window is built.
QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object);

// Has a screen reader say `words` of `widget` (a panel, or the board for
// its focus cell) once the last key pressed is up. Qt 6.8 announces them; a cell's new name it
// hears from the name's change, and with no words it announces the focus
// cell's name (a selection). Qt 6.4 sends no announcements and Orca 43
// reads no changed name or description that Qt 6.4 reports; but it reads an
// object it has not met that gets the focus: a stand-in for the object, whose
// name and description must say the words.
// With `afterReader`, the words also wait until the screen reader has asked
// the game nothing for a moment: a key that opened a box makes Orca 48 and
// 51, handling the key late, ask the game which window is active, read the
// box it finds, and only then stop speaking for the key
// (input_event_manager.py, InputEventManager.process_keyboard_event). While
// Orca waits for the game's answers it goes on taking up the events that
// came meanwhile (libatspi lets a call wait in the main loop), and words
// told then are said and cut off at once.
void ReadOut(QWidget *widget, const QString &words, bool afterReader = false);
// Each call that comes to the game's accessible objects over the bus.
void ReaderAsked();
// What still waits to be read of `widget` is not read: a box the player
// has begun to answer.
void DropReading(QWidget *widget);
// Whether a move's news is also the focus cell's name, after its content,
// for ReadOut to read. Orca 43 puts on the braille display the focus cell's
// row of names, never a description; with announcements it is not, lest the
// focus read say it twice.
constexpr bool NewsInName = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// A screen reader told of the board's changes: a cell's new content, the
// selection moved from one cell to another (-1 for none), the focus cell,
// the focus cell's news.
void TellCellChanged(QWidget *board, int cell);
void TellSelectionChanged(QWidget *board, int before, int after);
void TellFocusCell(QWidget *board);
void TellNewsChanged(QWidget *board);

} // namespace tarmelon
