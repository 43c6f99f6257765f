#include "windows/cutter/cutterimage.h"

#include "picture/croppicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

CutterImage::CutterImage(QWidget* parent) : QWidget(parent) { SetControlSize(105, 105); }

void CutterImage::SetPicture(const QImage& picture) {
    source_ = picture;
    shown_ = {0, 0, picture.width(), picture.height()};
    picture_ = picture;  // shared, not copied
    stale_ = false;
    update();
}

void CutterImage::ShowPart(const QImage& source, const CropRectangle& rect) {
    source_ = source;
    shown_ = rect;
    stale_ = true;
    update();
}

const QImage& CutterImage::Picture() {
    if (stale_) {
        picture_ = HasPicture() ? CropPicture(source_, shown_) : QImage();
        stale_ = false;
    }
    return picture_;
}

void CutterImage::SetControlSize(int32_t width, int32_t height) {
    controlWidth_ = width;
    controlHeight_ = height;
    resize(std::max(width, 0), std::max(height, 0));
}

void CutterImage::ChangeControlSize(int32_t dWidth, int32_t dHeight) {
    SetControlSize(Add32(controlWidth_, dWidth), Add32(controlHeight_, dHeight));
}

void CutterImage::paintEvent(QPaintEvent* event) {
    if (!HasPicture() || shown_.IsEmpty()) return;
    const QRect area = event->rect() & QRect(0, 0, shown_.Width, shown_.Height);
    if (area.isEmpty()) return;
    QPainter painter(this);
    const QRect covered = CoveredPart(source_, shown_) & area;
    if (covered != area) painter.fillRect(area, Qt::white);
    if (covered.isEmpty()) return;
    const QRect from(shown_.Left + covered.x(), shown_.Top + covered.y(), covered.width(), covered.height());
    painter.drawImage(covered.topLeft(), source_, from);
}
