/*
 * Keeps the picture as given beside a copy ready for drawing. Changing the picture or the
 * transparency rebuilds that copy and asks for a repaint, so painting only copies the exposed
 * part.
 */
#include "platform/imagecontrol.h"

#include <QPaintEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    // The picture stays at the top-left corner, so enlarging the control needs only the newly
    // exposed area painted.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::NoFocus);
}

void ImageControl::SetPicture(const QImage& picture) {
    picture_ = picture;
    Prepare();
    if (autoSize_ && !picture_.isNull()) resize(picture_.size());
    update();
}

void ImageControl::SetAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_ && !picture_.isNull()) resize(picture_.size());
}

void ImageControl::SetTransparent(bool on) {
    transparent_ = on;
    Prepare();
    update();
}

void ImageControl::Prepare() {
    if (picture_.isNull() || !transparent_) {
        shown_ = picture_;
        return;
    }
    // The key is the bottom-left pixel, as the platform's transparent bitmaps have it.
    shown_ = picture_.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off so that colour alone is compared: with key 0x00FF00FF, a pixel
    // 0xFFFF00FF matches and becomes 0, fully transparent.
    const QRgb key = shown_.pixel(0, shown_.height() - 1) & RGB_MASK;
    for (int y = 0; y < shown_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < shown_.width(); ++x)
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
    }
}

void ImageControl::paintEvent(QPaintEvent* event) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    const QRect area = event->rect() & shown_.rect();
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), shown_, area);
}
