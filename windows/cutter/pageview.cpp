/*
 * Draws a reduced page with its cut-out and an optional grid, and reports the page pixel under the
 * mouse. The cut-out and the grid are kept in page coordinates and converted with scale_ while
 * painting. SetPage() and SetScale() rebuild the scaled picture and the widget's size through
 * Rescale(); SetCutOut() and SetGrid() only ask for a repaint.
 */
#include "windows/cutter/pageview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

PageView::PageView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
    // Tells Qt that paintEvent() covers the whole area itself, which is why it begins with
    // fillRect().
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::SetPage(const QImage& reduced, QSize pageSize) {
    reduced_ = reduced;
    pageSize_ = pageSize;
    grid_.clear();
    Rescale();
}

void PageView::SetScale(double scale) {
    // Kept above zero because PagePoint() divides by it.
    scale_ = std::clamp(scale, 1e-4, 1.0);
    Rescale();
}

void PageView::Rescale() {
    // At least one pixel each way: a 20000 × 30 page at 0.01 becomes 200 × 1, not 200 × 0.
    const QSize size(std::max(1, int(std::lround(pageSize_.width() * scale_))),
                     std::max(1, int(std::lround(pageSize_.height() * scale_))));
    shown_ = reduced_.isNull() ? QImage()
                               : reduced_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Fixed, so that a layout (the page cut's preview) gives it that size too.
    setFixedSize(size);
    update();
}

void PageView::SetCutOut(const CropRectangle& rect) {
    cutOut_ = rect;
    update();
}

void PageView::SetGrid(std::vector<QRect> pieces) {
    grid_ = std::move(pieces);
    update();
}

// Width comes from the two converted edges, not from a converted width: at 0.25, pieces 0 to 10
// and 10 to 20 are shown as 0 to 2 and 2 to 5, without a gap.
QRect PageView::Shown(const QRect& inPage) const {
    // Edges rounded alike, so that neighbours meet and an outline that moves
    // by a pixel of the page moves as soon as it shows.
    const auto at = [this](double v) { return int(std::floor(v * scale_)); };
    const int left = at(inPage.x());
    const int top = at(inPage.y());
    return QRect(left, top, std::max(1, at(double(inPage.x()) + inPage.width()) - left),
                 std::max(1, at(double(inPage.y()) + inPage.height()) - top));
}

QRect PageView::ShownCutOut() const {
    if (cutOut_.IsEmpty()) return {};
    // Clamped while still a double, since the cut-out can lie far outside the page and converting
    // a value beyond int's range is undefined.
    const auto at = [this](double v) { return int(std::clamp(std::floor(v * scale_), -1e6, 1e6)); };
    const int left = at(cutOut_.Left);
    const int top = at(cutOut_.Top);
    // QRect takes its last pixel, not the one after it, hence the -1: edges at 10 and 30 cover 20
    // pixels.
    return QRect(QPoint(left, top), QPoint(at(double(cutOut_.Left) + cutOut_.Width) - 1,
                                            at(double(cutOut_.Top) + cutOut_.Height) - 1));
}

QPoint PageView::PagePoint(QPoint widgetPoint) const {
    return QPoint(int(std::floor(widgetPoint.x() / scale_)), int(std::floor(widgetPoint.y() / scale_)));
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().window());
    if (shown_.isNull()) return;
    // The scaled picture has the widget's own size, so one rectangle serves as source and target
    // and only the exposed part is drawn.
    painter.drawImage(area.topLeft(), shown_, area);
    // Outside the cut-out dimmed, the cut-out itself as it is.
    const QRect cut = ShownCutOut();
    QPainterPath outside;
    outside.addRect(rect());
    if (!cut.isEmpty()) {
        QPainterPath inside;
        inside.addRect(cut);
        outside = outside.subtracted(inside);
    }
    painter.fillPath(outside, QColor(0, 0, 0, 110));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& piece : grid_) {
        painter.setPen(QPen(QColor(0, 160, 255), 1));
        // A one-pixel outline reaches a pixel past the rectangle's width and height; the
        // adjustment keeps it inside the piece.
        painter.drawRect(Shown(piece).adjusted(0, 0, -1, -1));
    }
    if (!cut.isEmpty()) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawRect(cut.adjusted(0, 0, -1, -1));
    }
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    emit PointerAt(PagePoint(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}
