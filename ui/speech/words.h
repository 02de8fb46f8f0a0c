// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every word a screen reader hears of the game, apart from what the window
// shows as it is: a cell, a move's outcome, the counters, a panel.

#include <QList>
#include <QString>

class QWidget;

#include <optional>

namespace tarmelon {

// What a cell holds, as a screen reader says it.
QString SpokenCell(int value, bool selected);

// Both counters.
QString SpokenCounts();

// A click's outcome, from what the game told the window while it ran: a
// move empties the first cell, fills or empties the second, then places the
// spheres that appear, in that order.
class MoveNews {
public:
    void Begin(int selected);
    void CellShown(int value);
    // Nothing, when the click changed nothing a player would hear of.
    std::optional<QString> End(int selected);

private:
    bool listening_ = false;
    int selectedBefore_ = -1;
    QList<int> shown_;
};

// The records panel's rows as its labels show them, or after a win the
// place the records step entered.
QString SpokenRecords(const QWidget *panel);

// A panel as it is shown: its name, then what it holds.
QString SpokenPanel(const QString &name, const QString &contents);

} // namespace tarmelon
