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

void PreferDesktopsTitleBar()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // GNOME draws no title bars for Wayland windows, and the one Qt 6.4 draws
    // offers a maximise button that a window of fixed size cannot honour.
    // Through XWayland GNOME draws its own, as for its other windows, with
    // nothing the window cannot do: Qt 5's choice on GNOME. Wayland stays the
    // fallback, and a platform named outright is left alone.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    if (desktops.contains(QLatin1StringView("GNOME"), Qt::CaseInsensitive)
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
#endif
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
