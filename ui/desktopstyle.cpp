// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopstyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>

namespace tarmelon {

namespace {

// The desktop's settings portal (GNOME, KDE, ...): its colour scheme is
// 0 no preference, 1 dark, 2 light. Asked once, at start-up; a desktop
// without the portal, or slow to start it, counts as light.
bool DesktopPrefersDark()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    ask << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage answer = QDBusConnection::sessionBus().call(ask, QDBus::Block, 1000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    // Read wraps the value in one variant, older portals in two.
    QVariant value = answer.arguments().constFirst();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}

} // namespace

bool PaletteIsDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette DarkPalette()
{
    const QColor window(53, 53, 53), text(238, 238, 236), base(45, 45, 45), faint(139, 142, 143);
    QPalette dark(text, window, QColor(80, 80, 80), QColor(30, 30, 30), QColor(38, 38, 38), text, text, base,
                  window);
    dark.setColor(QPalette::Midlight, QColor(67, 67, 67));
    dark.setColor(QPalette::Shadow, QColor(20, 20, 20));
    dark.setColor(QPalette::AlternateBase, QColor(58, 58, 58));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(38, 38, 38));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, faint);
    dark.setColor(QPalette::Link, QColor(138, 180, 248));
    dark.setColor(QPalette::LinkVisited, QColor(193, 160, 240));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, faint);
    return dark;
}

void FollowDarkDesktop(QApplication &app)
{
    // Only a desktop session has a style to follow; tests and bare X servers
    // ask nothing.
    if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP") || PaletteIsDark(app.palette()))
        return;
    if (DesktopPrefersDark())
        QApplication::setPalette(DarkPalette());
}

} // namespace tarmelon
