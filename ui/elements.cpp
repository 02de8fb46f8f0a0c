// SPDX-License-Identifier: GPL-3.0-or-later
#include "elements.h"

#include <QCache>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace tarmelon {

namespace {

class FewTextsLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Centred plain text at a whole scale, drawn as QLabel draws it.
        const qreal ratio = devicePixelRatioF();
        // Only centred text at a whole device pixel ratio is cached; at a ratio such as 1.25, or
        // with any other alignment, QLabel draws the text on every repaint.
        if (alignment() != Qt::AlignCenter || ratio != std::floor(ratio)) {
            QLabel::paintEvent(event);
            return;
        }
        // The cache is keyed by the text alone. A pixmap made at another ratio, as after the
        // window moves to a screen of another scale, is drawn again.
        QPixmap *shown = shown_.object(text());
        if (!shown || shown->devicePixelRatio() != ratio) {
            shown = new QPixmap(size() * ratio);
            shown->setDevicePixelRatio(ratio);
            // The cache takes ownership at a cost of 1 against a room of 8, so the pointer stays
            // valid while it is painted. A ninth text evicts the least recently used one.
            shown_.insert(text(), shown);
            QPainter painter(shown);
            // The background is filled into the pixmap, so the counters' red or blue fill is
            // cached with the text and the copy covers the whole label.
            painter.fillRect(rect(), palette().brush(backgroundRole()));
            drawFrame(&painter);
            painter.setFont(font());
            style()->drawItemText(&painter, contentsRect(), Qt::AlignCenter | Qt::TextForceLeftToRight, palette(),
                                  isEnabled(), text(), foregroundRole());
        }
        // The pixmap has the widget's size in logical pixels, so it is drawn at the label's
        // corner.
        QPainter(this).drawPixmap(0, 0, *shown);
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // Whatever the texts' colours or shapes follow.
        switch (event->type()) {
        case QEvent::ActivationChange:
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        // Cached pixmaps hold the colours, font and frame they were drawn with, so any change to
        // these empties the cache.
        case QEvent::StyleChange: shown_.clear(); break;
        default: break;
        }
    }

private:
    // The last few texts: a move changes a count by a sphere or two.
    QCache<QString, QPixmap> shown_{8};
};

} // namespace

QFont WindowFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // The size is set in pixels, not points, so the text keeps its place in the pixel layout
    // whatever the DPI.
    font.setPixelSize(11);
    return font;
}

QFont BoldFont()
{
    QFont font = WindowFont();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QLabel *Picture(QWidget *parent, const QString &name, const QPixmap &pixmap, QPoint at)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(PictureBorder);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
    // The picture's logical size plus the border on both sides: a 64 x 64 picture gets a 68 x 68
    // label.
    label->setGeometry(QRect(at, pixmap.deviceIndependentSize().toSize()
                                     + QSize(2 * PictureBorder, 2 * PictureBorder)));
    return label;
}

QLabel *TextLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry,
                  const QFont &font, Qt::Alignment alignment, bool bordered, bool fewTexts)
{
    QLabel *label = fewTexts ? new FewTextsLabel(parent) : new QLabel(parent);
    label->setObjectName(name);
    // Names come from the records file and the player: shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    if (bordered) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    return label;
}

QFrame *PanelFrame(QWidget *parent, const QString &name, QRect geometry)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken); // etched
    frame->setGeometry(geometry);
    frame->setAutoFillBackground(true); // a panel covers what lies beneath it
    return frame;
}

} // namespace tarmelon
