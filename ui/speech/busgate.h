// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarmelon {

// Any program on the accessibility bus may call the game's accessible
// objects, with any arguments or none. Qt's AT-SPI bridge reads arguments
// that were never sent, follows the null a table gives for a cell outside
// it, and spins in its text code on offsets at or past a field's end: the
// game would crash or freeze, with a won time unsaved. A gate in front of the
// bridge refuses such calls before they reach it. Installed once the bridge
// is up, and again whenever accessibility is switched back on.
void GuardAccessibilityBus();

} // namespace tarmelon
