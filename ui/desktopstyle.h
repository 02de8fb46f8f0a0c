// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class QPalette;

namespace tarmelon {

// A desktop set to its dark style gets a dark window. KDE's own palette is
// dark already; GNOME's dark style reaches Qt 6.4's palette not at all (it
// lives in the desktop's colour-scheme setting, which GTK 3 and Qt 6.4 do
// not read), so the game asks the desktop's settings portal itself and,
// when the answer is dark and Qt's palette light, puts on its own dark one.
void FollowDarkDesktop(QApplication &app);

// Readable, in the colours of GNOME's dark style: every text colour stands
// out from its background, and sunken and etched borders show.
QPalette DarkPalette();

bool PaletteIsDark(const QPalette &palette);

} // namespace tarmelon
