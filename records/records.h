// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recordfile.h"

#include <array>

namespace tarmelon {

// Slots 1..10 are the ten places, best first; slot 11 takes the entry an
// insertion pushes out of place 10; slot 12 is never used.
constexpr int RecordSlots = 12;
extern std::array<RecordEntry, RecordSlots> RecordTable;
RecordEntry &Slot(int n); // n = 1..12

// The records file in the data directory.
QString RecordsPath();

// Stops the clock, shows the records panel, (re)loads the table, enters the
// time of a game just won when it qualifies, and shows the table.
void ShowRecords();

// The program ends while the name box is open, the handler under it never
// to go on (the display lost): the won time is entered under `name`, the
// name typed so far. Nothing when no name box is open.
void EnterWinAtExit(const QString &name);

// The place (1..10) the last ShowRecords entered a won game's time in; 0
// when it entered none. A screen reader is told this place, which matching
// the table's text could not tell apart from an equal row above it.
extern int EnteredPlace;

} // namespace tarmelon
