// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace tarmelon {

// What the whole application needs before the window: its names and Qt's
// own texts in Russian.
void SetUpApplication(QCoreApplication &app);

// Before the application is made: a desktop that starts the program on
// Wayland waits (spinner, busy pointer) for the window to be activated with
// the token it handed over. Some (GNOME Shell 43) hand it over as X11's
// DESKTOP_STARTUP_ID, where Qt's Wayland client reads only
// XDG_ACTIVATION_TOKEN: that one is given the other's value when unset.
void PassOnStartupToken();
// Before the application is made: on a desktop that leaves title bars to
// the program on Wayland (GNOME) and whose Qt draws one that does not fit
// the window, XWayland, where the desktop draws its own.
void PreferDesktopsTitleBar();

} // namespace tarmelon
