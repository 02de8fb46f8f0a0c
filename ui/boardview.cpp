// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardview.h"

#include "commands.h"
#include "elements.h"
#include "layout.h"
#include "pictures.h"
#include "game/checked.h"
#include "game/moves.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarmelon {

namespace {

using layout::Pitch;
// The board lies where cell 0 stands; a cell is its picture's size plus the
// border.
constexpr QPoint BoardCorner = layout::Image1Corner;
constexpr QSize CellSize = ValuePictureSize + QSize(2 * PictureBorder, 2 * PictureBorder);
constexpr QSize BoardSize{Pitch * (BoardSide - 1) + CellSize.width(),
                          Pitch * (BoardSide - 1) + CellSize.height()};

constexpr int FrameWidth = 2;
const QColor FrameColour(255, 214, 0); // amber: stands out on black, on red and on blue

} // namespace

BoardView::BoardView(QWidget *panel) : QWidget(panel), markerPlace_(layout::Image3 - BoardCorner)
{
    setObjectName(QStringLiteral("board"));
    setGeometry(QRect(BoardCorner, BoardSize));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Поле"));
    // The cells cover the whole board: a repaint skips the panel beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    values_.fill(-1);
}

QRect BoardView::CellRect(int cell) const
{
    return {layout::Image1(static_cast<int>(Subscript(cell, 0, CellCount - 1))).topLeft() - BoardCorner, CellSize};
}

QPoint BoardView::CellPlace(int cell) const
{
    return pos() + CellRect(cell).topLeft();
}

QRect BoardView::CellShownRect(int cell) const
{
    // Neighbours in front cover the last 4 px across and 3 px down.
    const QRect place = CellRect(cell);
    return {place.topLeft(), QSize(cell % BoardSide < BoardSide - 1 ? Pitch : place.width(),
                                   cell / BoardSide < BoardSide - 1 ? Pitch : place.height())};
}

int BoardView::CellAt(QPoint at) const
{
    if (!rect().contains(at) || (markerShown_ && MarkerRect().contains(at)))
        return -1;
    // A higher-numbered cell lies in front where neighbours overlap.
    return std::min(at.y() / Pitch, BoardSide - 1) * BoardSide + std::min(at.x() / Pitch, BoardSide - 1);
}

void BoardView::SetCellPicture(int cell, int value)
{
    int &shown = values_[Subscript(cell, 0, CellCount - 1)];
    Subscript(value, 0, MaxValue);
    SetNews({}); // the last move's news is old once the board changes
    if (std::exchange(shown, value) != value)
        update(CellRect(cell).adjusted(PictureBorder, PictureBorder, -PictureBorder, -PictureBorder));
    moveNews_.CellShown(value);
    TellCellChanged(this, cell);
}

void BoardView::SetCellToolTip(int cell, const QString &text)
{
    toolTips_[Subscript(cell, 0, CellCount - 1)] = text;
}

QRect BoardView::MarkerShownRect() const
{
    // The strokes' black edge would fall on the sunken border, which at
    // fractional scales shows as a blot beside the board.
    return MarkerRect().adjusted(PictureBorder, PictureBorder, 0, 0);
}

void BoardView::SetMarkerPlace(QPoint place)
{
    if (markerShown_)
        update(MarkerShownRect());
    markerPlace_ = place - pos();
    if (markerShown_)
        update(MarkerShownRect());
}

void BoardView::SetMarkerVisible(bool visible)
{
    if (visible && marker_.isNull()) // loaded when first shown, not at start-up
        marker_ = LoadPicture(QStringLiteral("marker"));
    if (std::exchange(markerShown_, visible) != visible)
        update(MarkerShownRect());
    // The game picks its sphere before it shows the marker, and hides the
    // marker before it forgets the sphere.
    const int before = std::exchange(selected_, visible && Game.SelectState == OneSelected ? Game.FirstCell : -1);
    TellSelectionChanged(this, before, selected_);
}

QRect BoardView::CellScreenRect(int cell) const
{
    return QRect(mapToGlobal(CellRect(cell).topLeft()), QSize(Pitch, Pitch));
}

QRect BoardView::FocusFrameRect() const
{
    // The picture's part that no neighbour covers: 62 x 62 inside the border.
    return QRect(CellRect(focusCell_).topLeft() + QPoint(PictureBorder, PictureBorder),
                 QSize(Pitch - PictureBorder, Pitch - PictureBorder));
}

bool BoardView::FocusFrameShown() const
{
    return hasFocus() && !pointing_;
}

void BoardView::PlaceFrame()
{
    const QRect frame = FocusFrameShown() ? FocusFrameRect() : QRect();
    if (frame == frame_)
        return;
    update(frame_);
    update(frame);
    frame_ = frame;
}

void BoardView::DrawFrame(QPainter &painter) const
{
    // As a sunken QLabel draws its border.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(QPoint(), CellSize);
    frame.frameShape = QFrame::Panel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = PictureBorder;
    style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);
}

void BoardView::DrawCell(QPainter &painter, int cell)
{
    const int value = values_[static_cast<std::size_t>(cell)];
    if (value < 0)
        return;
    // At whole scales each value's framed picture is drawn once, then
    // copied: the sunken border's lines are the dearest part, and a click
    // repaints several cells. At fractional ones a cell may start mid-pixel,
    // so its border is drawn in place, and its picture is scaled once, as
    // QLabel scales it.
    const qreal ratio = devicePixelRatioF();
    const bool whole = ratio == std::floor(ratio);
    if (ratio != picturesRatio_) {
        pictures_ = {};
        picturesRatio_ = ratio;
    }
    QPixmap &picture = pictures_[static_cast<std::size_t>(value)];
    if (picture.isNull() && whole) {
        picture = QPixmap(CellSize * ratio);
        picture.setDevicePixelRatio(ratio);
        QPainter onPicture(&picture);
        DrawFrame(onPicture);
        onPicture.drawPixmap(PictureBorder, PictureBorder, ValuePicture(value));
    } else if (picture.isNull()) {
        picture = QIcon(ValuePicture(value)).pixmap(ValuePictureSize, ratio);
    }
    const QPoint corner = CellRect(cell).topLeft();
    if (whole) {
        painter.drawPixmap(corner, picture);
        return;
    }
    painter.save();
    painter.translate(corner);
    DrawFrame(painter);
    style()->drawItemPixmap(&painter, QRect(QPoint(PictureBorder, PictureBorder), ValuePictureSize),
                            Qt::AlignLeft | Qt::AlignTop, picture);
    painter.restore();
}

void BoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const QRect &dirty : event->region()) {
        // Each cell where it shows, as Qt would clip a widget of its own:
        // the same pixels at fractional scales too. Then the marker, then the
        // focus cell's frame.
        const int left = dirty.left() / Pitch, right = std::min(dirty.right() / Pitch, BoardSide - 1);
        const int top = dirty.top() / Pitch, bottom = std::min(dirty.bottom() / Pitch, BoardSide - 1);
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column) {
                const int cell = row * BoardSide + column;
                painter.setClipRect(CellShownRect(cell) & dirty);
                DrawCell(painter, cell);
            }
        if (markerShown_ && MarkerShownRect().intersects(dirty)) {
            painter.setClipRect(MarkerShownRect() & dirty);
            painter.drawPixmap(markerPlace_, marker_);
        }
        if (frame_.intersects(dirty)) {
            // Four bars on whole pixels: crisp at any scale, and inside the
            // black margin that every sphere leaves.
            const QRect r = frame_;
            painter.setClipRect(dirty);
            painter.fillRect(r.x(), r.y(), r.width(), FrameWidth, FrameColour);
            painter.fillRect(r.x(), r.bottom() - FrameWidth + 1, r.width(), FrameWidth, FrameColour);
            painter.fillRect(r.x(), r.y(), FrameWidth, r.height(), FrameColour);
            painter.fillRect(r.right() - FrameWidth + 1, r.y(), FrameWidth, r.height(), FrameColour);
        }
    }
}

void BoardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        pictures_ = {};
}

bool BoardView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A cell's tooltip holds while the pointer stays on what shows of the cell.
    const auto *help = static_cast<QHelpEvent *>(event);
    const int cell = CellAt(help->pos());
    if (cell < 0 || toolTips_[static_cast<std::size_t>(cell)].isEmpty()) {
        event->ignore();
        return true;
    }
    QRegion shown = CellShownRect(cell);
    if (markerShown_)
        shown -= MarkerRect();
    const auto under = std::find_if(shown.begin(), shown.end(), [help](QRect r) { return r.contains(help->pos()); });
    QToolTip::showText(help->globalPos(), toolTips_[static_cast<std::size_t>(cell)], this, *under);
    return true;
}

void BoardView::mousePressEvent(QMouseEvent *event)
{
    // A press on a cell is a click once the button comes up on it again.
    const int cell = CellAt(event->position().toPoint());
    pressed_ = event->button() == Qt::LeftButton ? cell : -1;
    if (cell < 0)
        event->ignore();
}

void BoardView::mouseReleaseEvent(QMouseEvent *event)
{
    const int cell = std::exchange(pressed_, -1);
    if (cell >= 0 && event->button() == Qt::LeftButton && CellRect(cell).contains(event->position().toPoint()))
        CellClicked(cell);
}

void BoardView::SetFocusCell(int cell)
{
    const int next = static_cast<int>(Subscript(cell, 0, CellCount - 1));
    if (next == focusCell_)
        return;
    SetNews({});
    focusCell_ = next;
    PlaceFrame();
    if (hasFocus())
        AnnounceFocusCell();
}

void BoardView::AnnounceFocusCell()
{
    TellFocusCell(this);
}

void BoardView::TakeFocus(bool pointing)
{
    pointing_ = pointing;
    if (hasFocus())
        PlaceFrame();
    else
        setFocus(pointing ? Qt::MouseFocusReason : Qt::OtherFocusReason);
}

void BoardView::CellClicked(int cell)
{
    pointing_ = true;
    SetFocusCell(cell);
    PlaceFrame();
    Click(cell);
}

void BoardView::PressCell(int cell)
{
    SetFocusCell(cell);
    Click(cell);
}

void BoardView::Click(int cell)
{
    if (QApplication::activeModalWidget()) // the box alone answers
        return;
    moveNews_.Begin(SelectedCell());
    RunHandler([cell] { CellClick(cell); });
    const std::optional<QString> news = moveNews_.End(SelectedCell());
    // A won game has moved on to its boxes and the records, which speak for
    // themselves.
    if (news && !ProgramEnding() && isVisible())
        Tell(*news);
}

void BoardView::Tell(const QString &news)
{
    SetNews(news);
    // A cell about to be read for the focus is read with its news, where
    // its name holds it.
    if (hasFocus() && !(focusReadPending_ && NewsInName))
        ReadOut(this, news);
}

void BoardView::SetNews(const QString &news)
{
    if (news == news_)
        return;
    news_ = news;
    TellNewsChanged(this);
}

void BoardView::keyPressEvent(QKeyEvent *event)
{
    const int row = focusCell_ / BoardSide, column = focusCell_ % BoardSide;
    const int last = BoardSide - 1;
    const bool control = event->modifiers() & Qt::ControlModifier;
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Left: target = column > 0 ? focusCell_ - 1 : focusCell_; break;
    case Qt::Key_Right: target = column < last ? focusCell_ + 1 : focusCell_; break;
    case Qt::Key_Up: target = row > 0 ? focusCell_ - BoardSide : focusCell_; break;
    case Qt::Key_Down: target = row < last ? focusCell_ + BoardSide : focusCell_; break;
    case Qt::Key_Home: target = control ? 0 : row * BoardSide; break;
    case Qt::Key_End: target = control ? CellCount - 1 : row * BoardSide + last; break;
    case Qt::Key_PageUp: target = column; break;
    case Qt::Key_PageDown: target = last * BoardSide + column; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A key shows the frame again after a mouse click hid it.
    if (std::exchange(pointing_, false))
        PlaceFrame();
    if (target >= 0)
        SetFocusCell(target);
    else // held down, it only clicks the selected sphere again, which does nothing
        Click(focusCell_);
}

void BoardView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        pointing_ = false;
    PlaceFrame();
    // After Qt tells of the board's own focus, which follows this handler:
    // the cell told before it would be taken as having lost the focus.
    focusReadPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            focusReadPending_ = false;
            if (hasFocus())
                AnnounceFocusCell();
        },
        Qt::QueuedConnection);
}

void BoardView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    PlaceFrame();
}

} // namespace tarmelon
