#include "app/tileoutline.h"

void DrawTileOutline(QImage& picture) {
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0) return;
    // The frame the four lines (0,0)-(w-1,0)-(w-1,h-1)-(0,h-1)-(0,0) draw.
    const QRgb red = qRgb(255, 0, 0);
    for (int x = 0; x < w; ++x) {
        picture.setPixel(x, 0, red);
        picture.setPixel(x, h - 1, red);
    }
    for (int y = 0; y < h; ++y) {
        picture.setPixel(0, y, red);
        picture.setPixel(w - 1, y, red);
    }
}
