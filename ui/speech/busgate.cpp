// SPDX-License-Identifier: GPL-3.0-or-later
#include "busgate.h"

#include "accessible.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <array>
#include <optional>
#include <initializer_list>

namespace tarmelon {

namespace {

// Where Qt's bridge answers for every accessible object.
const QString Tree = QStringLiteral("/org/a11y/atspi/accessible");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// What AT-SPI defines of one interface: each method with the arguments it
// takes, and each property with the type it is set to, empty for one that
// is only read.
struct Defined {
    QHash<QString, QString> methods;
    QHash<QString, QString> properties;
};

using Names = std::initializer_list<std::pair<const char *, const char *>>;

const QHash<QString, Defined> &AtSpi()
{
    static const QHash<QString, Defined> interfaces = [] {
        QHash<QString, Defined> all;
        const auto add = [&all](const char *name, Names methods, Names properties) {
            Defined &defined = all[QLatin1String("org.a11y.atspi.") + QLatin1String(name)];
            for (const auto &[method, signature] : methods)
                defined.methods.insert(QLatin1String(method), QLatin1String(signature));
            for (const auto &[property, settable] : properties)
                defined.properties.insert(QLatin1String(property), QLatin1String(settable));
        };
        add("Accessible",
            {{"GetChildAtIndex", "i"}, {"GetChildren", ""}, {"GetIndexInParent", ""}, {"GetRelationSet", ""},
             {"GetRole", ""}, {"GetRoleName", ""}, {"GetLocalizedRoleName", ""}, {"GetState", ""},
             {"GetAttributes", ""}, {"GetApplication", ""}, {"GetInterfaces", ""}},
            {{"Name", ""}, {"Description", ""}, {"Parent", ""}, {"ChildCount", ""}, {"Locale", ""},
             {"AccessibleId", ""}, {"HelpText", ""}});
        add("Action",
            {{"GetDescription", "i"}, {"GetName", "i"}, {"GetLocalizedName", "i"}, {"GetKeyBinding", "i"},
             {"GetActions", ""}, {"DoAction", "i"}},
            {{"NActions", ""}});
        add("Application",
            {{"GetLocale", "u"}, {"RegisterEventListener", "s"}, {"DeregisterEventListener", "s"},
             {"GetApplicationBusAddress", ""}},
            {{"ToolkitName", ""}, {"Version", ""}, {"AtspiVersion", ""}, {"Id", "i"}});
        add("Component",
            {{"Contains", "iiu"}, {"GetAccessibleAtPoint", "iiu"}, {"GetExtents", "u"}, {"GetPosition", "u"},
             {"GetSize", ""}, {"GetLayer", ""}, {"GetMDIZOrder", ""}, {"GrabFocus", ""}, {"GetAlpha", ""},
             {"SetExtents", "iiiiu"}, {"SetPosition", "iiu"}, {"SetSize", "ii"}, {"ScrollTo", "u"},
             {"ScrollToPoint", "uii"}},
            {});
        add("EditableText",
            {{"SetTextContents", "s"}, {"InsertText", "isi"}, {"CopyText", "ii"}, {"CutText", "ii"},
             {"DeleteText", "ii"}, {"PasteText", "i"}},
            {});
        add("Image", {{"GetImageExtents", "u"}, {"GetImagePosition", "u"}, {"GetImageSize", ""}},
            {{"ImageDescription", ""}, {"ImageLocale", ""}});
        add("Selection",
            {{"GetSelectedChild", "i"}, {"SelectChild", "i"}, {"DeselectSelectedChild", "i"},
             {"IsChildSelected", "i"}, {"SelectAll", ""}, {"ClearSelection", ""}, {"DeselectChild", "i"}},
            {{"NSelectedChildren", ""}});
        add("Table",
            {{"GetAccessibleAt", "ii"}, {"GetIndexAt", "ii"}, {"GetRowAtIndex", "i"}, {"GetColumnAtIndex", "i"},
             {"GetRowDescription", "i"}, {"GetColumnDescription", "i"}, {"GetRowExtentAt", "ii"},
             {"GetColumnExtentAt", "ii"}, {"GetRowHeader", "i"}, {"GetColumnHeader", "i"},
             {"GetSelectedRows", ""}, {"GetSelectedColumns", ""}, {"IsRowSelected", "i"},
             {"IsColumnSelected", "i"}, {"IsSelected", "ii"}, {"AddRowSelection", "i"},
             {"AddColumnSelection", "i"}, {"RemoveRowSelection", "i"}, {"RemoveColumnSelection", "i"},
             {"GetRowColumnExtentsAtIndex", "i"}},
            {{"NRows", ""}, {"NColumns", ""}, {"Caption", ""}, {"Summary", ""}, {"NSelectedRows", ""},
             {"NSelectedColumns", ""}});
        add("TableCell", {{"GetRowHeaderCells", ""}, {"GetColumnHeaderCells", ""}, {"GetRowColumnSpan", ""}},
            {{"ColumnSpan", ""}, {"Position", ""}, {"RowSpan", ""}, {"Table", ""}});
        add("Text",
            {{"GetStringAtOffset", "iu"}, {"GetTextBeforeOffset", "iu"}, {"GetTextAtOffset", "iu"},
             {"GetTextAfterOffset", "iu"}, {"GetText", "ii"}, {"SetCaretOffset", "i"},
             {"GetCharacterAtOffset", "i"}, {"GetAttributeValue", "is"}, {"GetAttributes", "i"},
             {"GetDefaultAttributes", ""}, {"GetDefaultAttributeSet", ""}, {"GetCharacterExtents", "iu"},
             {"GetOffsetAtPoint", "iiu"}, {"GetNSelections", ""}, {"GetSelection", "i"}, {"AddSelection", "ii"},
             {"RemoveSelection", "i"}, {"SetSelection", "iii"}, {"GetRangeExtents", "iiu"},
             {"GetBoundedRanges", "iiiiuuu"}, {"GetAttributeRun", "ib"}, {"ScrollSubstringTo", "iiu"},
             {"ScrollSubstringToPoint", "iiuii"}},
            {{"CharacterCount", ""}, {"CaretOffset", ""}});
        add("Value", {},
            {{"MinimumValue", ""}, {"MaximumValue", ""}, {"MinimumIncrement", ""}, {"CurrentValue", "d"},
             {"Text", ""}});
        return all;
    }();
    return interfaces;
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

// A call refused: the D-Bus error and why.
struct Refused {
    QDBusError::ErrorType error = QDBusError::InvalidArgs;
    QString why; // empty: let through
};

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

// Why a text's call is refused: an offset outside the text, or a boundary
// or granularity AT-SPI does not name. The end of a range may be -1, for
// "to the end".
QString TextRefusal(QAccessibleInterface *target, const QString &method, const QList<QVariant> &arguments)
{
    QAccessibleTextInterface *text = target ? target->textInterface() : nullptr;
    if (!text)
        return QStringLiteral("no text");
    const qint64 count = text->characterCount();
    for (int i : OffsetArguments(method)) {
        const qint64 offset = arguments.at(i).toInt();
        const bool wholeText = method == QLatin1String("GetText") && i == 1 && offset == -1;
        if (!wholeText && !Within(offset, count + 1))
            return QStringLiteral("offset outside the text");
    }
    // Character, word start and end, sentence start and end, line start and
    // end; for a string, character, word, sentence, line and paragraph.
    const uint most = method == QLatin1String("GetStringAtOffset") ? 4 : 6;
    if (method.endsWith(QLatin1String("Offset")) && arguments.size() == 2 && arguments.at(1).toUInt() > most)
        return QStringLiteral("no such boundary");
    return {};
}

// The word (character, sentence) at an offset, as Qt's text code finds it:
// from the last edge of one at or before the offset to the next edge after
// that. Qt's own loop spins for ever where no edge lies ahead (a text of
// spaces, the text's end); this one stops at the text's ends. At the very
// end of a text the last one is meant (a screen reader's "say word" after
// typing). Answers as Qt's bridge does: the text, its start and its end.
QVariantList TextAt(const QString &text, int offset, uint boundary)
{
    const qsizetype size = text.size();
    if (size == 0 || (boundary == 0 && offset == size))
        return {QString(), -1, -1};
    const auto kind = boundary == 0 ? QTextBoundaryFinder::Grapheme
                      : boundary <= 2 ? QTextBoundaryFinder::Word
                                      : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(kind, text);
    const auto edge = [&finder] {
        return bool(finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
    };
    finder.setPosition(std::min<qsizetype>(offset, size - 1));
    while (finder.position() > 0 && !edge())
        finder.toPreviousBoundary();
    const qsizetype start = std::max<qsizetype>(finder.position(), 0);
    qsizetype end = size;
    while (finder.toNextBoundary() >= 0 && finder.position() < size)
        if (edge()) {
            end = finder.position();
            break;
        }
    return {text.mid(start, end - start), int(start), int(end)};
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
        ReaderAsked();
        const Refused refused = Judge(message);
        if (!refused.why.isEmpty()) {
            connection.send(message.createErrorReply(refused.error, refused.why));
            return true;
        }
        if (const std::optional<uint> boundary = SpinningBoundary(message)) {
            QAccessibleTextInterface *text = Target(message.path())->textInterface();
            connection.send(message.createReply(
                TextAt(text->text(0, text->characterCount()), message.arguments().at(0).toInt(), *boundary)));
            return true;
        }
        const bool handled = bridge->handleMessage(Bounded(message), connection);
        // Qt's bridge takes the application's identity without a word, and
        // the caller waits for one.
        if (handled && message.interface() == Properties && message.member() == QLatin1String("Set")
            && message.arguments().at(0).toString() == QLatin1String("org.a11y.atspi.Application"))
            connection.send(message.createReply());
        return handled;
    }

private:
    // The boundary type of a call for the text at an offset that Qt's bridge
    // would answer with the loop that spins: a character, word or sentence,
    // asked by boundary type or by granularity (Qt 6.8). A line Qt finds
    // without that loop.
    static std::optional<uint> SpinningBoundary(const QDBusMessage &message)
    {
        if (message.interface() != QLatin1String("org.a11y.atspi.Text"))
            return std::nullopt;
        const uint asked = message.arguments().value(1).toUInt();
        if (message.member() == QLatin1String("GetTextAtOffset") && asked <= 4)
            return asked;
        // Granularities: character, word, sentence, line, paragraph.
        if (message.member() == QLatin1String("GetStringAtOffset") && asked <= 2)
            return std::array<uint, 3>{0, 1, 3}[asked];
        return std::nullopt;
    }

    // Whether the object at `path` offers `interface`, as the bridge tells
    // a caller that asks.
    bool Offers(const QString &path, const QString &interface) const
    {
        return bridge->introspect(path).contains(QLatin1String("<interface name=\"") + interface + QLatin1Char('"'));
    }

    // Only what AT-SPI defines passes, each for an object that offers its
    // interface: Qt's bridge answers a property's Get or Set as the method
    // Get<name> or Set<name> with the call's own arguments, and methods it
    // does not know it may still half answer.
    Refused Judge(const QDBusMessage &message) const
    {
        const QString interface = message.interface(), member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (interface == QLatin1String("org.freedesktop.DBus.Introspectable") && member == QLatin1String("Introspect")
            && message.signature().isEmpty())
            return {};
        QString reached = interface;
        if (interface == Properties) {
            const QString expected = member == QLatin1String("Get")    ? QStringLiteral("ss")
                                     : member == QLatin1String("Set")  ? QStringLiteral("ssv")
                                     : member == QLatin1String("GetAll") ? QStringLiteral("s")
                                                                         : QString();
            if (expected.isEmpty())
                return {QDBusError::UnknownMethod, QStringLiteral("no such method")};
            if (message.signature() != expected)
                return {QDBusError::InvalidArgs, QStringLiteral("arguments (%1) expected").arg(expected)};
            // Qt's bridge has no answer for all properties at once.
            if (member == QLatin1String("GetAll"))
                return {QDBusError::NotSupported, QStringLiteral("not supported")};
            reached = arguments.at(0).toString();
            const auto found = AtSpi().constFind(reached);
            if (found == AtSpi().constEnd())
                return {QDBusError::UnknownInterface, QStringLiteral("no such interface")};
            const auto property = found->properties.constFind(arguments.at(1).toString());
            if (property == found->properties.constEnd())
                return {QDBusError::UnknownProperty, QStringLiteral("no such property")};
            if (member == QLatin1String("Set")) {
                if (property->isEmpty())
                    return {QDBusError::PropertyReadOnly, QStringLiteral("read only")};
                const QMetaType type = qvariant_cast<QDBusVariant>(arguments.at(2)).variant().metaType();
                const QMetaType wanted = *property == QLatin1String("i") ? QMetaType::fromType<int>()
                                                                         : QMetaType::fromType<double>();
                if (type != wanted)
                    return {QDBusError::InvalidArgs, QStringLiteral("a value of type %1 expected").arg(*property)};
            }
        } else {
            const auto found = AtSpi().constFind(interface);
            if (found == AtSpi().constEnd())
                return {QDBusError::UnknownInterface, QStringLiteral("no such interface")};
            const auto signature = found->methods.constFind(member);
            if (signature == found->methods.constEnd())
                return {QDBusError::UnknownMethod, QStringLiteral("no such method")};
            if (message.signature() != *signature)
                return {QDBusError::InvalidArgs, QStringLiteral("arguments (%1) expected").arg(*signature)};
        }
        if (!Offers(message.path(), reached))
            return {QDBusError::UnknownInterface, QStringLiteral("the object has no such interface")};
        if (interface == Properties)
            return {};
        // Qt's bridge reads an argument past the ones sent; its bounded
        // ranges it cannot send.
        if (member == QLatin1String("GetBoundedRanges"))
            return {QDBusError::NotSupported, QStringLiteral("not supported")};
        QAccessibleInterface *target = Target(message.path());
        QString why;
        if (interface == QLatin1String("org.a11y.atspi.Table"))
            why = TableRefusal(target, member, arguments);
        else if (interface == QLatin1String("org.a11y.atspi.Text")
                 || interface == QLatin1String("org.a11y.atspi.EditableText"))
            why = TextRefusal(target, member, arguments);
        else if (interface == QLatin1String("org.a11y.atspi.Selection") && !arguments.isEmpty()
                 && !Within(arguments.at(0).toInt(), target ? target->childCount() : 0))
            why = QStringLiteral("no such child");
        return {QDBusError::InvalidArgs, why};
    }

    // A text to insert is as long as it is, whatever length the call gives:
    // Qt's bridge would first stretch it to that length (2^31 characters,
    // 4 GiB, for a call's maximum).
    static QDBusMessage Bounded(QDBusMessage message)
    {
        if (message.interface() != QLatin1String("org.a11y.atspi.EditableText")
            || message.member() != QLatin1String("InsertText"))
            return message;
        QList<QVariant> arguments = message.arguments();
        arguments[2] = int(std::clamp<qsizetype>(arguments.at(2).toInt(), 0, arguments.at(1).toString().size()));
        message.setArguments(arguments);
        return message;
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
