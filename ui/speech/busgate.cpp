// SPDX-License-Identifier: GPL-3.0-or-later
#include "busgate.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <initializer_list>

namespace tarmelon {

namespace {

// Where Qt's bridge answers for every accessible object.
const QString Tree = QStringLiteral("/org/a11y/atspi/accessible");

// The arguments each method takes, as AT-SPI defines them; a call with
// other arguments is refused. Methods not named here pass as they come.
const QHash<QString, QString> &Signatures()
{
    static const QHash<QString, QString> signatures = [] {
        QHash<QString, QString> all;
        const auto add = [&all](const char *interface, std::initializer_list<std::pair<const char *, const char *>> methods) {
            for (const auto &[method, signature] : methods)
                all.insert(QLatin1String(interface) + QLatin1Char('.') + QLatin1String(method), QLatin1String(signature));
        };
        add("org.freedesktop.DBus.Properties", {{"Get", "ss"}, {"Set", "ssv"}, {"GetAll", "s"}});
        add("org.a11y.atspi.Accessible", {{"GetChildAtIndex", "i"}});
        add("org.a11y.atspi.Action", {{"GetDescription", "i"}, {"GetName", "i"}, {"GetLocalizedName", "i"},
                                      {"GetKeyBinding", "i"}, {"DoAction", "i"}});
        add("org.a11y.atspi.Application", {{"GetLocale", "u"}, {"RegisterEventListener", "s"},
                                           {"DeregisterEventListener", "s"}});
        add("org.a11y.atspi.Component", {{"Contains", "iiu"}, {"GetAccessibleAtPoint", "iiu"}, {"GetExtents", "u"},
                                         {"GetPosition", "u"}, {"SetExtents", "iiiiu"}, {"SetPosition", "iiu"},
                                         {"SetSize", "ii"}, {"ScrollTo", "u"}, {"ScrollToPoint", "uii"}});
        add("org.a11y.atspi.EditableText", {{"SetTextContents", "s"}, {"InsertText", "isi"}, {"CopyText", "ii"},
                                            {"CutText", "ii"}, {"DeleteText", "ii"}, {"PasteText", "i"}});
        add("org.a11y.atspi.Selection", {{"GetSelectedChild", "i"}, {"SelectChild", "i"}, {"DeselectSelectedChild", "i"},
                                         {"IsChildSelected", "i"}, {"DeselectChild", "i"}});
        add("org.a11y.atspi.Table", {{"GetAccessibleAt", "ii"}, {"GetIndexAt", "ii"}, {"GetRowAtIndex", "i"},
                                     {"GetColumnAtIndex", "i"}, {"GetRowDescription", "i"}, {"GetColumnDescription", "i"},
                                     {"GetRowExtentAt", "ii"}, {"GetColumnExtentAt", "ii"}, {"GetRowHeader", "i"},
                                     {"GetColumnHeader", "i"}, {"IsRowSelected", "i"}, {"IsColumnSelected", "i"},
                                     {"IsSelected", "ii"}, {"AddRowSelection", "i"}, {"AddColumnSelection", "i"},
                                     {"RemoveRowSelection", "i"}, {"RemoveColumnSelection", "i"},
                                     {"GetRowColumnExtentsAtIndex", "i"}});
        add("org.a11y.atspi.Text", {{"GetStringAtOffset", "iu"}, {"GetTextBeforeOffset", "iu"}, {"GetTextAtOffset", "iu"},
                                    {"GetTextAfterOffset", "iu"}, {"GetText", "ii"}, {"SetCaretOffset", "i"},
                                    {"GetCharacterAtOffset", "i"}, {"GetAttributeValue", "is"}, {"GetAttributes", "i"},
                                    {"GetCharacterExtents", "iu"}, {"GetOffsetAtPoint", "iiu"}, {"GetSelection", "i"},
                                    {"AddSelection", "ii"}, {"RemoveSelection", "i"}, {"SetSelection", "iii"},
                                    {"GetRangeExtents", "iiu"}, {"GetBoundedRanges", "iiiiuuu"}, {"GetAttributeRun", "ib"},
                                    {"ScrollSubstringTo", "iiu"}, {"ScrollSubstringToPoint", "iiuii"}});
        return all;
    }();
    return signatures;
}

// Which arguments of a text method are offsets into the text.
QList<int> OffsetArguments(const QString &method)
{
    static const QHash<QString, QList<int>> offsets = {
        {QStringLiteral("GetStringAtOffset"), {0}}, {QStringLiteral("GetTextBeforeOffset"), {0}},
        {QStringLiteral("GetTextAtOffset"), {0}}, {QStringLiteral("GetTextAfterOffset"), {0}},
        {QStringLiteral("GetText"), {0, 1}}, {QStringLiteral("SetCaretOffset"), {0}},
        {QStringLiteral("GetCharacterAtOffset"), {0}}, {QStringLiteral("GetAttributeValue"), {0}},
        {QStringLiteral("GetAttributes"), {0}}, {QStringLiteral("GetCharacterExtents"), {0}},
        {QStringLiteral("AddSelection"), {0, 1}}, {QStringLiteral("SetSelection"), {1, 2}},
        {QStringLiteral("GetRangeExtents"), {0, 1}}, {QStringLiteral("GetAttributeRun"), {0}},
        {QStringLiteral("ScrollSubstringTo"), {0, 1}}, {QStringLiteral("ScrollSubstringToPoint"), {0, 1}},
        {QStringLiteral("CopyText"), {0, 1}}, {QStringLiteral("CutText"), {0, 1}},
        {QStringLiteral("DeleteText"), {0, 1}}, {QStringLiteral("InsertText"), {0}}, {QStringLiteral("PasteText"), {0}},
    };
    return offsets.value(method);
}

// The object a call is for: the application at the tree's root, else the
// one whose identity ends the path.
QAccessibleInterface *Target(const QString &path)
{
    const QString last = path.section(QLatin1Char('/'), -1);
    if (last == QLatin1String("root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    bool number = false;
    const uint id = last.toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

bool Within(qint64 value, qint64 count) { return value >= 0 && value < count; }

// Why a table's call is refused: a row, column or index outside the table,
// whose cell Qt's bridge would take without looking.
QString TableRefusal(QAccessibleInterface *target, const QString &method, const QList<QVariant> &arguments)
{
    QAccessibleTableInterface *table = target ? target->tableInterface() : nullptr;
    if (!table)
        return QStringLiteral("not a table");
    const qint64 rows = table->rowCount(), columns = table->columnCount();
    const auto at = [&arguments](int i) { return qint64(arguments.at(i).toInt()); };
    // Every method of two arguments takes a row and a column.
    if (arguments.size() == 2 && !(Within(at(0), rows) && Within(at(1), columns)))
        return QStringLiteral("no such cell");
    if ((method == QLatin1String("GetRowHeader") && !Within(at(0), rows))
        || (method == QLatin1String("GetColumnHeader") && !Within(at(0), columns))
        || (method == QLatin1String("GetRowColumnExtentsAtIndex") && !Within(at(0), rows * columns))
        || ((method == QLatin1String("GetRowAtIndex") || method == QLatin1String("GetColumnAtIndex"))
            && !Within(at(0), target->childCount())))
        return QStringLiteral("no such cell");
    return {};
}

// Why a text's call is refused: an offset outside the text. The end of a
// range may be -1, for "to the end".
QString TextRefusal(QAccessibleInterface *target, const QString &method, const QList<QVariant> &arguments)
{
    QAccessibleTextInterface *text = target ? target->textInterface() : nullptr;
    if (!text)
        return {};
    const qint64 count = text->characterCount();
    const QList<int> offsets = OffsetArguments(method);
    for (int i : offsets) {
        const qint64 offset = arguments.at(i).toInt();
        const bool wholeText = method == QLatin1String("GetText") && i == 1 && offset == -1;
        if (!wholeText && !Within(offset, count + 1))
            return QStringLiteral("offset outside the text");
    }
    return {};
}

// Stands where Qt's bridge stood on the bus; what it lets through, the
// bridge answers as before.
class Gate : public QDBusVirtualObject {
public:
    QPointer<QDBusVirtualObject> bridge;

    QString introspect(const QString &path) const override { return bridge ? bridge->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!bridge)
            return false;
        const QString refusal = Refusal(message);
        if (!refusal.isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, refusal));
            return true;
        }
        return bridge->handleMessage(AtTextEnd(message), connection);
    }

private:
    // A word, sentence or line at the very end of a text is the last one,
    // which Qt's text code, asked at the end itself, never finds and spins
    // for (a screen reader's "say word" after typing).
    static QDBusMessage AtTextEnd(QDBusMessage message)
    {
        const bool at = message.member() == QLatin1String("GetTextAtOffset")
                        || message.member() == QLatin1String("GetStringAtOffset");
        if (!at || message.interface() != QLatin1String("org.a11y.atspi.Text"))
            return message;
        QAccessibleInterface *target = Target(message.path());
        QAccessibleTextInterface *text = target ? target->textInterface() : nullptr;
        QList<QVariant> arguments = message.arguments();
        if (text && text->characterCount() > 0 && arguments.at(0).toInt() == text->characterCount()) {
            arguments[0] = text->characterCount() - 1;
            message.setArguments(arguments);
        }
        return message;
    }

    static QString Refusal(const QDBusMessage &message)
    {
        const auto signature = Signatures().constFind(message.interface() + QLatin1Char('.') + message.member());
        if (signature == Signatures().constEnd())
            return {};
        if (message.signature() != *signature)
            return QStringLiteral("arguments (%1) expected").arg(*signature);
        // Qt's bridge has no answer for all properties at once, and reads an
        // argument past the one sent; its bounded ranges it cannot send.
        if (message.member() == QLatin1String("GetAll") || message.member() == QLatin1String("GetBoundedRanges"))
            return QStringLiteral("not supported");
        if (message.interface() == QLatin1String("org.a11y.atspi.Table"))
            return TableRefusal(Target(message.path()), message.member(), message.arguments());
        if (message.interface() == QLatin1String("org.a11y.atspi.Text"))
            return TextRefusal(Target(message.path()), message.member(), message.arguments());
        return {};
    }
};

// Puts the gate before the bridge once the bridge has taken its place on
// the bus, which it does a moment after accessibility is switched on.
class Keeper : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        // The bridge takes its place just after telling of the change.
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), [this] { Watch(); });
    }

    void Watch()
    {
        tries_ = 0;
        if (!timer_) {
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setInterval(100);
            QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
                // Given up after a while: a bus that never comes costs no wake-ups.
                if (Install() || ++tries_ > 100)
                    timer_->stop();
            });
        }
        if (!Install())
            timer_->start();
    }

private:
    bool Install()
    {
        const QDBusConnection bus(QStringLiteral("a11y"));
        if (!bus.isConnected())
            return false;
        QObject *there = bus.objectRegisteredAt(Tree);
        if (there == &gate_)
            return true;
        auto *bridge = qobject_cast<QDBusVirtualObject *>(there);
        if (!bridge)
            return false;
        QDBusConnection(bus).unregisterObject(Tree);
        gate_.bridge = bridge;
        return QDBusConnection(bus).registerVirtualObject(Tree, &gate_, QDBusConnection::SubPath);
    }

    Gate gate_;
    QTimer *timer_ = nullptr;
    int tries_ = 0;
};

} // namespace

void GuardAccessibilityBus()
{
    static Keeper keeper;
    static const bool observing = (QAccessible::installActivationObserver(&keeper), true);
    Q_UNUSED(observing);
    if (QAccessible::isActive())
        keeper.Watch();
}

} // namespace tarmelon
