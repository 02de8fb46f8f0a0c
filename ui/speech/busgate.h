// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarmelon {

// Any program on the accessibility bus may call the game's accessible
// objects, with any arguments or none, by any name. Qt's AT-SPI bridge reads
// arguments that were never sent, answers a property by the method of the
// same name, follows the null a table gives for a cell outside it, stretches
// a text to any length asked and spins in its text code on some offsets: the
// game would crash, freeze or fill its memory, with a won time unsaved. A
// gate in front of the bridge lets through only what AT-SPI defines, for an
// object that offers it, within what the object holds. Installed once the
// bridge is up, and again whenever accessibility is switched back on.
void GuardAccessibilityBus();

} // namespace tarmelon
