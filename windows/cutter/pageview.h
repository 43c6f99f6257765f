#pragma once
// The whole page reduced, as the cutter shows it below 100 %: the cut-out
// outlined and what lies outside it dimmed, so that an edge press shows
// where the edge went; a page cut's grid drawn over it as a preview.

#include "picture/croprect.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent);

    // The page's pixels reduced (any scale: they are drawn at Scale()), and
    // the page's full size.
    void SetPage(const QImage& reduced, QSize pageSize);
    // Page pixels to shown pixels, above 0 and at most 1; the widget takes
    // the page's size at that scale.
    void SetScale(double scale);
    double Scale() const { return scale_; }
    void SetCutOut(const CropRectangle& rect);
    // Rectangles of the page drawn as a grid (none: no grid).
    void SetGrid(std::vector<QRect> pieces);

    // A point of the widget as a point of the page.
    QPoint PagePoint(QPoint widgetPoint) const;
    // The cut-out as drawn, in widget pixels.
    QRect ShownCutOut() const;

signals:
    // The pointer is over the page at that page pixel.
    void PointerAt(QPoint pagePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect Shown(const QRect& inPage) const;
    void Rescale();

    QImage reduced_;
    QImage shown_;  // reduced_ at scale_, made once a scale
    QSize pageSize_;
    double scale_ = 1.0;
    CropRectangle cutOut_;
    std::vector<QRect> grid_;
};
