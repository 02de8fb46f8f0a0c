// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessible.h"

#include "words.h"
#include "ui/keys.h"
#include "game/checked.h"
#include "game/state.h"
#include "ui/layout.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>

namespace tarmelon {

namespace {

class BoardAccessible;

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// A stand-in that says all that the object it reads says, under an identity
// of its own. Orca 43 reads an object that gets the focus only when it has
// not met it, and no name or description change that Qt 6.4 reports (Qt 6.4
// sends the object's path as the new text). So a change is read out from a
// fresh stand-in, and the objects themselves stay for the window's life.
class Reading : public QAccessibleInterface {
    QAccessible::Id read_;
    QString words_;

    // What the object read answers, or `none` once it is gone.
    template <typename Method, typename None, typename... Args>
    auto Ask(Method method, None none, Args... args) const
    {
        QAccessibleInterface *read = Read();
        using Answer = decltype((read->*method)(args...));
        return read && read->isValid() ? (read->*method)(args...) : Answer(none);
    }

public:
    // With words, they are its name, in place of the name and description of
    // what it reads: Orca 43 puts the name on the braille display, never the
    // description, and says both.
    Reading(QAccessibleInterface *read, const QString &words) : read_(QAccessible::uniqueId(read)), words_(words) {}
    // What it reads, or nullptr once that is gone.
    QAccessibleInterface *Read() const { return QAccessible::accessibleInterface(read_); }

    bool isValid() const override { return Ask(&QAccessibleInterface::isValid, false); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return Ask(&QAccessibleInterface::window, nullptr); }
    QAccessibleInterface *focusChild() const override { return Ask(&QAccessibleInterface::focusChild, nullptr); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return Ask(&QAccessibleInterface::childAt, nullptr, x, y);
    }
    QAccessibleInterface *parent() const override { return Ask(&QAccessibleInterface::parent, nullptr); }
    QAccessibleInterface *child(int index) const override { return Ask(&QAccessibleInterface::child, nullptr, index); }
    int childCount() const override { return Ask(&QAccessibleInterface::childCount, 0); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return Ask(&QAccessibleInterface::indexOfChild, -1, child);
    }
    QString text(QAccessible::Text t) const override
    {
        if (!words_.isEmpty() && (t == QAccessible::Name || t == QAccessible::Description))
            return t == QAccessible::Name ? words_ : QString();
        return Ask(&QAccessibleInterface::text, QString(), t);
    }
    void setText(QAccessible::Text, const QString &) override {}
    // A cell's covers the whole picture, its border too, where the cell
    // covers the part no neighbour covers: Orca 43 takes an object of the
    // same role, name and place as the one it holds for that one, and
    // would not read a cell that its selection renamed.
    QRect rect() const override
    {
        const QRect place = Ask(&QAccessibleInterface::rect, QRect());
        return role() == QAccessible::Cell ? QRect(place.topLeft(), layout::Image1Made) : place;
    }
    QAccessible::Role role() const override { return Ask(&QAccessibleInterface::role, QAccessible::NoRole); }
    QAccessible::State state() const override { return Ask(&QAccessibleInterface::state, QAccessible::State()); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return Ask(&QAccessibleInterface::interface_cast, nullptr, type);
    }
};

// The object itself for its stand-in.
const QAccessibleInterface *ObjectRead(const QAccessibleInterface *object)
{
    const auto *reading = dynamic_cast<const Reading *>(object);
    return reading ? reading->Read() : object;
}
#else
const QAccessibleInterface *ObjectRead(const QAccessibleInterface *object) { return object; }
#endif

// Row or column `index` of `count` as a screen reader numbers it, from 1.
QString Ordinal(int index, int count)
{
    return index >= 0 && index < count ? QString::number(index + 1) : QString();
}

// The window, whose panels' stand-ins stand in the panels' places: a screen
// reader takes an object that has no place in its parent for one gone.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return QAccessibleWidget::indexOfChild(ObjectRead(child));
    }
};

// One cell of the table. It belongs to its table, which makes each cell
// once and keeps it for the board's life.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    CellAccessible(BoardAccessible *table, int cell) : table_(table), cell_(cell) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return cell_ % BoardSide; }
    int rowIndex() const override { return cell_ / BoardSide; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    SpokenBoard *board() const;
    BoardAccessible *table_;
    int cell_;
};

// A table whose selection only the game makes: no row or column is ever
// selected, and a screen reader cannot select anything.
class PlainTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PlainTable(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Table) {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}
};

class BoardAccessible : public PlainTable {
public:
    BoardAccessible(QWidget *widget, SpokenBoard *board) : PlainTable(widget), board_(board)
    {
        for (int i = 0; i < CellCount; ++i) {
            auto *cell = new CellAccessible(this, i);
            QAccessible::registerAccessibleInterface(cell);
            cells_[static_cast<std::size_t>(i)] = cell;
        }
    }
    ~BoardAccessible() override
    {
        for (CellAccessible *cell : cells_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }

    SpokenBoard *board() const { return board_; }
    CellAccessible *Cell(int i) const { return cells_[static_cast<std::size_t>(i)]; }

    int childCount() const override { return CellCount; }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < CellCount ? Cell(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        child = ObjectRead(child);  // a stand-in stands in the cell's place
        for (int i = 0; i < CellCount; ++i)
            if (Cell(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = CellCount - 1; i >= 0; --i)
            if (board()->CellScreenRect(i).contains(x, y))
                return Cell(i);
        return nullptr;
    }
    // Always the focus cell, so a reader that asks the table finds a cell.
    QAccessibleInterface *focusChild() const override { return Cell(board()->FocusCell()); }

    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= BoardSide || column < 0 || column >= BoardSide)
            return nullptr;
        return Cell(row * BoardSide + column);
    }
    int columnCount() const override { return BoardSide; }
    int rowCount() const override { return BoardSide; }
    // Any number may come from the accessibility bus: outside the board, none.
    QString columnDescription(int column) const override { return Ordinal(column, BoardSide); }
    QString rowDescription(int row) const override { return Ordinal(row, BoardSide); }
    int selectedCellCount() const override { return board()->SelectedCell() < 0 ? 0 : 1; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const int cell = board()->SelectedCell();
        return cell < 0 ? QList<QAccessibleInterface *>() : QList<QAccessibleInterface *>{Cell(cell)};
    }

private:
    SpokenBoard *board_;
    std::array<CellAccessible *, CellCount> cells_{};
};

bool CellAccessible::isValid() const { return table_->isValid(); }
QWindow *CellAccessible::window() const { return table_->window(); }
QAccessibleInterface *CellAccessible::parent() const { return table_; }
QAccessibleInterface *CellAccessible::table() const { return table_; }
SpokenBoard *CellAccessible::board() const { return table_->board(); }

QString CellAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString news = board()->CellNews(cell_);
        return SpokenCell(Game.Board[Subscript(cell_, 0, CellCount - 1)], isSelected())
               + (news.isEmpty() ? QString() : QStringLiteral(". ") + news);
    }
    default: return {};
    }
}

QRect CellAccessible::rect() const { return board()->CellScreenRect(cell_); }

bool CellAccessible::isSelected() const { return board()->SelectedCell() == cell_; }

void CellAccessible::doAction(const QString &name)
{
    if (name == pressAction())
        board()->PressCell(cell_);
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    // Not marked selectable: a screen reader would say "not selected" of
    // every other cell; the selected one says so in its name.
    state.focusable = true;
    const QWidget *widget = board()->BoardWidget();
    state.focused = widget->hasFocus() && board()->FocusCell() == cell_;
    state.selected = isSelected();
    state.invisible = !widget->isVisible();
    return state;
}

// One of the records table's twenty cells: a name or a time, as its label
// shows it. The label is looked up when asked for: the panel may meet a
// screen reader before its labels are made.
class RecordCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    RecordCell(QAccessibleWidget *table, int row, int column) : table_(table), row_(row), column_(column) {}
    bool isValid() const override { return table_->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table_->window(); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && label() ? label()->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return label() ? QRect(label()->mapToGlobal(QPoint()), label()->size()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !label() || !label()->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return table_; }

private:
    QLabel *label() const
    {
        return static_cast<QWidget *>(table_->object())->findChild<QLabel *>(
            layout::Name(column_ ? "Label4" : "Label3", row_));
    }
    QAccessibleWidget *table_;
    int row_, column_;
};

// The records panel: a table of ten rows, each a name and a time.
class RecordsAccessible : public PlainTable {
public:
    explicit RecordsAccessible(QWidget *panel) : PlainTable(panel)
    {
        for (int i = 0; i < RecordCells; ++i) {
            cells_[static_cast<std::size_t>(i)] = new RecordCell(this, i / 2, i % 2);
            QAccessible::registerAccessibleInterface(cells_[static_cast<std::size_t>(i)]);
        }
    }
    ~RecordsAccessible() override
    {
        for (RecordCell *cell : cells_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }
    int childCount() const override { return RecordCells; }
    QAccessibleInterface *child(int i) const override
    {
        return i >= 0 && i < RecordCells ? cells_[static_cast<std::size_t>(i)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto found = std::find(cells_.begin(), cells_.end(), child);
        return found == cells_.end() ? -1 : static_cast<int>(found - cells_.begin());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (RecordCell *cell : cells_)
            if (cell->rect().contains(x, y))
                return cell;
        return nullptr;
    }

    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return row >= 0 && row < RecordCells / 2 && column >= 0 && column < 2 ? child(row * 2 + column) : nullptr;
    }
    int columnCount() const override { return 2; }
    int rowCount() const override { return RecordCells / 2; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int row) const override { return Ordinal(row, RecordCells / 2); }

private:
    static constexpr int RecordCells = 20;
    std::array<RecordCell *, RecordCells> cells_{};
};

// A message box labelled by its text, as QAccessibleMessageBox is otherwise:
// Orca puts on the braille display a box's label and name, not its text,
// which it says only as the text of labels that label nothing (Orca 43 and
// 48: the alert's braille format, formatting.py and braille_generator.py).
// The label's name and the box's say the title and the text, as one
// (MainWindow::MessageBox): Orca 48 says a name beside its label unless the
// two are alike (generator.py, Generator._strings_are_redundant).
class BoxAccessible : public QAccessibleWidget {
public:
    explicit BoxAccessible(QWidget *box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const QMessageBox *>(widget());
        switch (t) {
        case QAccessible::Name: {
            // The label's own words, else a name that differs from the
            // label, which Orca 48 reads beside it.
            if (const QLabel *said = Label(); said && !said->accessibleName().isEmpty())
                return said->accessibleName();
            const QString title = QAccessibleWidget::text(t);
            return title.isEmpty() ? box->text() : title;
        }
        case QAccessible::Value: return box->text();
        case QAccessible::Help: return box->informativeText();
        default: return QAccessibleWidget::text(t);
        }
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        // Qt 6.11 has the box labelled by its text already: once is enough.
        if (match & QAccessible::Label)
            if (QLabel *said = Label())
                if (QAccessibleInterface *label = QAccessible::queryAccessibleInterface(said);
                    label && std::none_of(found.cbegin(), found.cend(), [label](const auto &r) {
                        return r.first == label;
                    }))
                    found.append({label, QAccessible::Label});
        return found;
    }

private:
    QLabel *Label() const { return widget()->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); }
};

} // namespace

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    // Not a Q_OBJECT: moc output would carry the build directory's depth
    // into the program's debug information, and so into its build id.
    auto *widget = qobject_cast<QWidget *>(object);
    if (auto *board = dynamic_cast<SpokenBoard *>(object); board && widget)
        return new BoardAccessible(widget, board);
    if (widget && widget->isWindow() && className == QLatin1String("QWidget"))
        return new WindowAccessible(widget);
    if (widget && widget->objectName() == QLatin1String("Frame2"))
        return new RecordsAccessible(widget);
    if (widget && className == QLatin1String("QMessageBox"))
        return new BoxAccessible(widget);
    if (widget && className == QLatin1String("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

// Has a screen reader read `object` as the one with the focus, through a
// fresh stand-in, while the one before goes; by `words`, where there are.
void GiveFocus(QAccessibleInterface *object, const QString &words)
{
    if (!object)
        return;
    static QAccessible::Id reading = 0;
    if (reading)
        QAccessible::deleteAccessibleInterface(reading);
    reading = QAccessible::registerAccessibleInterface(new Reading(object, words));
    QAccessibleEvent event(QAccessible::accessibleInterface(reading), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace
#endif

namespace {

void ReadOutNow(QWidget *widget, const QString &words)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Told by what holds the focus, the board's focus cell or a button: Orca
    // drops an application's second event of a kind within 0.1 s unless
    // its source is where the focus is.
    QAccessibleInterface *source = nullptr;
    if (QWidget *focus = QApplication::focusWidget())
        source = QAccessible::queryAccessibleInterface(focus);
    if (source && source->focusChild())
        source = source->focusChild();
    if (!source)
        source = QAccessible::queryAccessibleInterface(widget);
    // No words: a selection, the focus cell's new name. Orca 48 may read
    // that name as it moves its focus there late, after the key, then cut it
    // off for the key, and then drop the name's own change as "The new name
    // matches the old name" (ax_utilities_event.py,
    // AXUtilitiesEvent.is_presentable_name_change).
    const QString said = words.isEmpty() && source && source->role() == QAccessible::Cell
                             ? source->text(QAccessible::Name)
                             : words;
    if (!said.isEmpty() && source) {
        QAccessibleAnnouncementEvent announcement(source, said);
        QAccessible::updateAccessibility(&announcement);
    }
#else
    // The focus cell's name holds its news (NewsInName).
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget);
    if (auto *board = dynamic_cast<BoardAccessible *>(read))
        return GiveFocus(board->focusChild(), {});
    GiveFocus(read, words);
#endif
}

} // namespace

namespace {

// Words that wait for the screen reader to stop asking, and since when.
struct AfterReader {
    QPointer<QWidget> widget;
    QString words;
    QElapsedTimer since;
};
QList<AfterReader> readerWaits;
QElapsedTimer lastAsked; // since the screen reader last asked the game anything

// How long the screen reader must have asked nothing: Orca's own work between
// two calls is a few milliseconds, some tens on a busy machine. Asked all
// the time (another program reading the game), the words go all the same.
constexpr int ReaderDoneMs = 500;
constexpr int ReaderBusyMs = 5000;

void ReadOutAfterReader()
{
    for (qsizetype i = 0; i < readerWaits.size();) {
        const AfterReader &waiting = readerWaits.at(i);
        if (lastAsked.isValid() && !lastAsked.hasExpired(ReaderDoneMs) && !waiting.since.hasExpired(ReaderBusyMs)) {
            ++i;
            continue;
        }
        const AfterReader done = readerWaits.takeAt(i);
        if (done.widget)
            ReadOutNow(done.widget, done.words);
    }
    if (!readerWaits.isEmpty())
        QTimer::singleShot(ReaderDoneMs / 5, qApp, &ReadOutAfterReader);
}

} // namespace

void ReaderAsked()
{
    lastAsked.start();
}

void DropReading(QWidget *widget)
{
    readerWaits.removeIf([widget](const AfterReader &w) { return w.widget == widget; });
    DropWaiting(widget, 1);
}

void ReadOut(QWidget *widget, const QString &words, bool afterReader)
{
    if (!QAccessible::isActive())
        return;
    OnceKeysUp(
        widget,
        [widget, words, afterReader] {
            if (!afterReader)
                return ReadOutNow(widget, words);
            // In place of what waits for the same widget.
            readerWaits.removeIf([widget](const AfterReader &w) { return w.widget == widget; });
            readerWaits.append({widget, words, {}});
            readerWaits.last().since.start();
            if (readerWaits.size() == 1)
                QTimer::singleShot(ReaderDoneMs / 5, qApp, &ReadOutAfterReader);
        },
        1);
}

namespace {

BoardAccessible *AccessibleBoard(QWidget *board)
{
    return QAccessible::isActive() ? dynamic_cast<BoardAccessible *>(QAccessible::queryAccessibleInterface(board))
                                   : nullptr;
}

void Send(QAccessibleInterface *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void TellCellChanged(QWidget *board, int cell)
{
    if (BoardAccessible *table = AccessibleBoard(board); table && table->child(cell))
        Send(table->child(cell), QAccessible::NameChanged);
}

void TellSelectionChanged(QWidget *board, int before, int after)
{
    BoardAccessible *table = AccessibleBoard(board);
    if (!table || before == after)
        return;
    // Both cells' names gain or lose ", выбрана": a screen reader that keeps
    // names would otherwise read an emptied cell as still selected.
    for (int cell : {before, after}) {
        QAccessibleInterface *object = table->child(cell);
        if (!object)
            continue;
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent event(object, selected);
        QAccessible::updateAccessibility(&event);
        Send(object, QAccessible::NameChanged);
    }
}

void TellFocusCell(QWidget *board)
{
    // A screen reader reads the cell only when the cell itself gets the focus.
    // At once, not once the key is up: Orca 48, told only where a run of
    // arrow keys ended, read the cells passed on the way and not that one.
    if (BoardAccessible *table = AccessibleBoard(board))
        Send(table->focusChild(), QAccessible::Focus);
}

void TellNewsChanged(QWidget *board)
{
    // A screen reader keeps names: one not told of the change would read an
    // earlier move's news, or another game's counts.
    if (BoardAccessible *table = AccessibleBoard(board); table && NewsInName)
        Send(table->focusChild(), QAccessible::NameChanged);
}

} // namespace tarmelon
