/*
 * Copies a picture's pixels into a run of bytes and back, both functions using the same order of
 * rows and colours.
 */
#include "picture/packedlevel.h"

PackedLevel PackLevel(const QImage& picture) {
    if (picture.isNull()) return {};
    // The loop below reads each pixel as a QRgb, which only the 32-bit formats allow; others are
    // converted first.
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    PackedLevel level{rgb.width(), rgb.height(), QByteArray()};
    // Widened before multiplying, so the product is not formed in int.
    level.Pixels.resize(qsizetype(level.Width) * level.Height * 3);
    char* to = level.Pixels.data();
    for (int y = 0; y < level.Height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < level.Width; ++x) {
            *to++ = char(qRed(line[x]));
            *to++ = char(qGreen(line[x]));
            *to++ = char(qBlue(line[x]));
        }
    }
    return level;
}

QImage UnpackLevel(int width, int height, const char* pixels, qsizetype bytes) {
    // The reading loop has no bound of its own and relies on this exact match: 2 x 2 pixels need
    // 12 bytes.
    if (width <= 0 || height <= 0 || bytes != qsizetype(width) * height * 3) return {};
    QImage picture(width, height, QImage::Format_RGB32);
    // The size can be right and the allocation still fail.
    if (picture.isNull()) return {};
    const uchar* from = reinterpret_cast<const uchar*>(pixels);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x, from += 3) line[x] = qRgb(from[0], from[1], from[2]);
    }
    return picture;
}
