/*
 * Cuts a rectangle out of a picture, white where the picture does not reach. CoveredPart clips the
 * rectangle to the source and gives the overlap in the cut-out's coordinates. CropPicture copies
 * in one go when that overlap fills the cut-out, and otherwise lays it row by row onto white.
 */
#include "picture/croppicture.h"

#include <algorithm>
#include <cstring>
#include <new>

bool IsCropFormat(QImage::Format format) {
    // Whole bytes a pixel, and white is every byte 0xFF.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 || format == QImage::Format_BGR888 ||
           format == QImage::Format_RGB888;
}

QRect CoveredPart(const QImage& source, const CropRectangle& rect) {
    if (source.isNull() || rect.IsEmpty()) return {};
    // 64 bits: the cut-out may lie anywhere in the 32-bit plane.
    const int64_t left = std::max<int64_t>(rect.Left, 0);
    const int64_t top = std::max<int64_t>(rect.Top, 0);
    const int64_t right = std::min<int64_t>(int64_t(rect.Left) + rect.Width, source.width());
    const int64_t bottom = std::min<int64_t>(int64_t(rect.Top) + rect.Height, source.height());
    if (left >= right || top >= bottom) return {};
    // Left -10 and Width 100 over a source 50 wide clip to source columns 0 to 50, which gives x
    // 10 and width 50.
    return QRect(int(left - rect.Left), int(top - rect.Top), int(right - left), int(bottom - top));
}

QImage CropPicture(const QImage& source, const CropRectangle& rect) {
    if (rect.IsEmpty()) return {};
    const QImage::Format format = source.isNull() ? QImage::Format_RGB32 : source.format();
    const QRect covered = CoveredPart(source, rect);
    if (covered == QRect(0, 0, rect.Width, rect.Height)) {
        QImage crop = source.copy(rect.Left, rect.Top, rect.Width, rect.Height);
        if (crop.isNull()) throw std::bad_alloc();
        return crop;
    }

    QImage crop(rect.Width, rect.Height, format);
    if (crop.isNull()) throw std::bad_alloc();
    crop.fill(Qt::white);
    // A null source ends here too, before its scan lines are touched.
    if (covered.isEmpty()) return crop;
    const size_t bytesPerPixel = size_t(crop.depth() / 8);
    const size_t rowBytes = size_t(covered.width()) * bytesPerPixel;
    // Back to a source column: Left -10 and x 10 give 0, never less.
    const int sourceLeft = rect.Left + covered.x();
    // QRect's bottom() is the last row inside, hence <=.
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const uchar* from = source.constScanLine(rect.Top + y) + size_t(sourceLeft) * bytesPerPixel;
        std::memcpy(crop.scanLine(y) + size_t(covered.x()) * bytesPerPixel, from, rowBytes);
    }
    return crop;
}
