// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarmelon {

void SetUpApplication(QCoreApplication &app)
{
    QCoreApplication::setApplicationName(QStringLiteral("tarmelon"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarmelon.Tarmelon"));
    // Every word of the game is Russian, so Qt's own words are too, whatever
    // the system's language: the name box's edit menu, the command line's
    // help. The dialogs' buttons are named by the window itself.
    auto *russian = new QTranslator(&app);
    if (russian->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(russian);
}

void PassOnStartupToken()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1StringView("wayland"));
    if (!wayland || qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
        return;
    // On X11 (xcb, through XWayland too) Qt reads DESKTOP_STARTUP_ID itself.
    if (const QByteArray id = qgetenv("DESKTOP_STARTUP_ID"); !id.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", id);
}

} // namespace tarmelon
