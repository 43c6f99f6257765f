#include "picture/picturereducer.h"

#include <cstdint>
#include <new>

namespace {

// The three channels of one source pixel, whatever its format.
struct Rgb {
    uint32_t R, G, B;
};

Rgb Channels(QRgb c) { return {uint32_t(qRed(c)), uint32_t(qGreen(c)), uint32_t(qBlue(c))}; }

// The averaging loop, made once for each format's way of reading pixel x of
// a row (a call per pixel through a switch would cost more than the sums).
template <typename ReadPixel>
void Halve(const QImage& picture, QImage& out, ReadPixel at) {
    const int width = picture.width(), height = picture.height();
    const uchar* const bits = picture.constBits();  // once: scanLine() checks for sharing at every call
    const qsizetype bytesPerLine = picture.bytesPerLine();
    uchar* const outBits = out.bits();
    const qsizetype outBytesPerLine = out.bytesPerLine();
    for (int y = 0; y < out.height(); ++y) {
        const uchar* top = bits + bytesPerLine * (2 * y);
        const bool twoRows = 2 * y + 1 < height;
        const uchar* bottom = twoRows ? top + bytesPerLine : top;
        QRgb* line = reinterpret_cast<QRgb*>(outBits + outBytesPerLine * y);
        for (int x = 0; x < out.width(); ++x) {
            const int left = 2 * x;
            const bool twoColumns = left + 1 < width;
            const int right = twoColumns ? left + 1 : left;
            // The covered pixels; a missing column or row repeats the one
            // there, and the count says how many are really covered.
            const Rgb a = at(top, left), b = at(top, right), c = at(bottom, left), d = at(bottom, right);
            const uint32_t count = (twoColumns ? 2 : 1) * (twoRows ? 2 : 1);
            Rgb sum = a;
            if (twoColumns) sum.R += b.R, sum.G += b.G, sum.B += b.B;
            if (twoRows) {
                sum.R += c.R, sum.G += c.G, sum.B += c.B;
                if (twoColumns) sum.R += d.R, sum.G += d.G, sum.B += d.B;
            }
            // Nearest: half the count added before the division (1, 2 and 4
            // pixels: halves round up).
            const uint32_t half = count / 2;
            line[x] = qRgb(int((sum.R + half) / count), int((sum.G + half) / count), int((sum.B + half) / count));
        }
    }
}

}  // namespace

QImage HalvePicture(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_BGR888 &&
        format != QImage::Format_Indexed8)
        return HalvePicture(picture.convertToFormat(QImage::Format_RGB32));
    QImage out((picture.width() + 1) / 2, (picture.height() + 1) / 2, QImage::Format_RGB32);
    if (out.isNull()) return {};
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours = picture.colorTable();
        colours.resize(256, qRgb(0, 0, 0));  // an index past the table shows black, as QPainter does
        const QRgb* table = colours.constData();
        Halve(picture, out, [table](const uchar* row, int x) { return Channels(table[row[x]]); });
    } else if (format == QImage::Format_BGR888) {
        Halve(picture, out, [](const uchar* row, int x) {
            const uchar* p = row + 3 * x;
            return Rgb{p[2], p[1], p[0]};
        });
    } else {
        Halve(picture, out, [](const uchar* row, int x) { return Channels(reinterpret_cast<const QRgb*>(row)[x]); });
    }
    return out;
}

std::vector<QImage> ReducedLevels(const QImage& picture) {
    std::vector<QImage> levels;
    if (picture.isNull()) return levels;
    try {
        QImage level = picture;
        do {
            level = HalvePicture(level);
            if (level.isNull()) return {};
            levels.push_back(level);
        } while (level.width() > 1 || level.height() > 1);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return levels;
}
