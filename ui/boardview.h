// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board: 64 cell pictures on the 64 px grid, the selection marker in
// front of them and the keyboard's focus cell with its frame, all painted by
// the board itself: a click repaints the cells it changed, and Qt has no
// child widgets to search or stack. One Tab stop; the arrow keys, Home/End
// and Page Up/Down move the focus cell, and Space or Enter does what a click
// on it does. Screen readers see an 8 x 8 table.

#include "pictures.h"
#include "speech/accessible.h"
#include "speech/words.h"
#include "game/state.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QPainter;

namespace tarmelon {

class BoardView : public QWidget, public SpokenBoard {
public:
    explicit BoardView(QWidget *panel);

    // Where cell i's picture stands in the board panel (its Left and Top).
    QPoint CellPlace(int cell) const;
    // Cell i's picture with its border, in the board.
    QRect CellRect(int cell) const;
    void SetCellPicture(int cell, int value);
    void SetCellToolTip(int cell, const QString &text);
    // The marker's corner in the board panel.
    void SetMarkerPlace(QPoint place);
    void SetMarkerVisible(bool visible);

    const QWidget *BoardWidget() const override { return this; }
    int FocusCell() const override { return focusCell_; }
    void SetFocusCell(int cell);
    QString CellNews(int cell) const override
    {
        return NewsInName && cell == focusCell_ ? news_ : QString();
    }
    // Has a screen reader read the focus cell again, with this news.
    void Tell(const QString &news);
    int SelectedCell() const override { return selected_; }
    // Neighbours in front cover the last 4 px across and 3 px down of each cell.
    QRect CellScreenRect(int cell) const override;
    void PressCell(int cell) override;
    bool FocusFrameShown() const;

    // Takes the keyboard focus; `pointing` when the mouse asked for it, so
    // that no frame shows until a key is pressed.
    void TakeFocus(bool pointing);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // What shows of cell i, the marker aside.
    QRect CellShownRect(int cell) const;
    // The cell that shows at a point, the frontmost there; -1 on the marker,
    // which takes no click and has no tooltip.
    int CellAt(QPoint at) const;
    QRect MarkerRect() const { return {markerPlace_, MarkerSize}; }
    // The part of the marker's picture that shows: over its cell's picture only.
    QRect MarkerShownRect() const;
    void DrawFrame(QPainter &painter) const;
    void DrawCell(QPainter &painter, int cell);
    // A click on a cell: the focus cell follows it, then the game takes it.
    void CellClicked(int cell);
    QRect FocusFrameRect() const;
    void PlaceFrame();
    void AnnounceFocusCell();
    void SetNews(const QString &news);
    // A click or a key on a cell: the game takes it, and a screen reader
    // hears what it did.
    void Click(int cell);

    // Each cell's value, -1 before it has a picture, and its tooltip.
    std::array<int, CellCount> values_;
    std::array<QString, CellCount> toolTips_;
    // Each value's picture, in its border at whole scales, as drawn at the
    // scale picturesRatio_.
    std::array<QPixmap, MaxValue + 1> pictures_;
    qreal picturesRatio_ = 0;
    QPixmap marker_;
    QPoint markerPlace_;
    bool markerShown_ = false;
    // Where the focus frame is painted; empty while it is not.
    QRect frame_;
    // The cell the left button went down on, -1 with none.
    int pressed_ = -1;
    int focusCell_ = 0;
    // The cell the marker shows selected, -1 while it is hidden.
    int selected_ = -1;
    QString news_;
    MoveNews moveNews_;
    // The focus cell is yet to be read, its news with it, for the focus.
    bool focusReadPending_ = false;
    // Set by a mouse click, cleared by the next key: a frame is for the
    // player who plays by keyboard.
    bool pointing_ = false;
};

} // namespace tarmelon
