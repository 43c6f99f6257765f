#include "windows/mapview/tileoutline.h"

void DrawTileOutline(QImage& picture) {
    const QRgb red = qRgb(255, 0, 0);
    // A palette picture stays one when red is among its colours; otherwise
    // it needs colours of its own.
    const qsizetype redIndex = picture.format() == QImage::Format_Indexed8 ? picture.colorTable().indexOf(red) : -1;
    if (redIndex < 0 && (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
                         picture.format() == QImage::Format_MonoLSB))
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const uint pen = redIndex >= 0 ? uint(redIndex) : red;
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0) return;
    // The frame the four lines (0,0)-(w-1,0)-(w-1,h-1)-(0,h-1)-(0,0) draw.
    for (int x = 0; x < w; ++x) {
        picture.setPixel(x, 0, pen);
        picture.setPixel(x, h - 1, pen);
    }
    for (int y = 0; y < h; ++y) {
        picture.setPixel(0, y, pen);
        picture.setPixel(w - 1, y, pen);
    }
}
