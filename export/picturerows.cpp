#include "export/picturerows.h"

#include "picture/bmpdecoder.h"
#include "export/bmpsource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The most bytes of stored rows read at once.
constexpr size_t kRowPieceBytes = size_t(4) << 20;

// Where stored row r of a picture lies in its file (rows may be bottom-up).
int64_t StoredRowOffset(const BmpLayout& layout, int row) {
    const int stored = layout.TopDown ? row : layout.Height - 1 - row;
    return layout.PixelOffset + int64_t(stored) * layout.RowBytes;
}

void CopyLine(const QRgb* from, int count, uint32_t* to) {
    for (int x = 0; x < count; ++x) to[x] = from[x] | 0xFF000000u;
}

// The decoder keeps palette pictures as indexes (a quarter of the memory);
// any other kind but 32-bit pixels is made 32-bit once here.
QImage WithLookablePixels(QImage picture) {
    const QImage::Format format = picture.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Rows of a picture from WithLookablePixels, opaque.
void CopyRows(const QImage& picture, int firstRow, int rowCount, int firstColumn, int columnCount, uint32_t* to,
              size_t stride) {
    const QList<QRgb> colours = picture.colorTable();  // empty unless indexed
    for (int i = 0; i < rowCount; ++i) {
        uint32_t* row = to + size_t(i) * stride;
        if (picture.format() == QImage::Format_Indexed8) {
            const uchar* indexes = picture.constScanLine(firstRow + i) + firstColumn;
            for (int x = 0; x < columnCount; ++x)
                row[x] = (indexes[x] < colours.size() ? colours[indexes[x]] : 0u) | 0xFF000000u;
        } else {
            CopyLine(reinterpret_cast<const QRgb*>(picture.constScanLine(firstRow + i)) + firstColumn, columnCount,
                     row);
        }
    }
}

}  // namespace

bool PictureRows::Draw(const PlacedPicture& picture, int firstRow, int rowCount, int firstColumn, int columnCount,
                       uint32_t* to, size_t stride) {
    if (rowCount <= 0 || columnCount <= 0) return true;
    try {
        const auto kept = kept_.find(picture.Line);
        if (kept != kept_.end()) {
            CopyRows(kept->second, firstRow, rowCount, firstColumn, columnCount, to, stride);
            return true;
        }
        const BmpSource file(picture.RealPath);
        BmpLayout now;
        // Drawn only as long as the file still says what it said at the start.
        if (!file.ReadLayout(now) || !SameLayout(now, picture.Layout)) return false;
        if (picture.Layout.Coding != BmpCoding::Plain)
            return DrawFromWhole(file, picture, firstRow, rowCount, firstColumn, columnCount, to, stride);
        if (RowsAsStored(picture.Layout))
            return DrawStoredRows(file, picture, firstRow, rowCount, firstColumn, columnCount, to, stride);
        return DrawDecodedRows(file, picture, firstRow, rowCount, firstColumn, columnCount, to, stride);
    } catch (const std::bad_alloc&) {
        return false;  // no memory for this picture: it is one that could not be read
    }
}

bool PictureRows::DrawStoredRows(const BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                                 int firstColumn, int columnCount, uint32_t* to, size_t stride) {
    const BmpLayout& layout = picture.Layout;
    const size_t rowBytes = size_t(layout.RowBytes);
    const int rowsAPiece = int(std::clamp<size_t>(kRowPieceBytes / rowBytes, 1, size_t(rowCount)));
    rows_.resize(size_t(rowsAPiece) * rowBytes);
    const bool rgb24 = layout.BitCount == 24;
    for (int done = 0; done < rowCount; done += rowsAPiece) {
        const int count = std::min(rowsAPiece, rowCount - done);
        // The rows of a piece are next to each other in the file, upwards
        // when the file keeps them bottom-up.
        const int top = firstRow + done, bottom = top + count - 1;
        const int64_t offset = std::min(StoredRowOffset(layout, top), StoredRowOffset(layout, bottom));
        if (!file.ReadExactly(rows_.data(), size_t(count) * rowBytes, offset)) return false;
        for (int i = 0; i < count; ++i) {
            const int64_t at = StoredRowOffset(layout, top + i) - offset;
            uint32_t* line = to + size_t(done + i) * stride;
            if (rgb24) {
                const uint8_t* from = rows_.data() + at + size_t(firstColumn) * 3;
                for (int x = 0; x < columnCount; ++x, from += 3)
                    line[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
            } else {
                const uint8_t* from = rows_.data() + at + size_t(firstColumn) * 4;
                for (int x = 0; x < columnCount; ++x, from += 4)
                    line[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
            }
        }
    }
    return true;
}

bool PictureRows::DrawDecodedRows(const BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                                  int firstColumn, int columnCount, uint32_t* to, size_t stride) {
    const BmpLayout& layout = picture.Layout;
    // A run of plain rows is a picture of its own: the same layout, fewer
    // rows, its pixels starting further on. The decoder reads just those.
    const int rowsAPiece = int(std::clamp<int64_t>(int64_t(kRowPieceBytes) / (int64_t(layout.Width) * 4), 1, rowCount));
    for (int done = 0; done < rowCount; done += rowsAPiece) {
        const int count = std::min(rowsAPiece, rowCount - done);
        const int top = firstRow + done;
        BmpLayout part = layout;
        part.Height = count;
        part.PixelOffset = std::min(StoredRowOffset(layout, top), StoredRowOffset(layout, top + count - 1));
        QImage rows;
        if (!DecodeBmp(file, part, rows)) return false;
        CopyRows(WithLookablePixels(std::move(rows)), 0, count, firstColumn, columnCount, to + size_t(done) * stride,
                 stride);
    }
    return true;
}

bool PictureRows::DrawFromWhole(const BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                                int firstColumn, int columnCount, uint32_t* to, size_t stride) {
    // Run-length pictures are kept as palette indexes, a byte a pixel.
    const size_t wholeBytes = size_t((picture.Layout.Width + 3) & ~3) * size_t(picture.Layout.Height);
    if (keptBytes_ + wholeBytes > keptBudget_) {
        std::unique_ptr<RunLengthRows>& banded = banded_[picture.Line];
        if (!banded) banded = std::make_unique<RunLengthRows>(picture.Layout);
        QImage rows;
        if (!banded->Decode(file, firstRow, rowCount, rows)) return false;
        CopyRows(rows, 0, rowCount, firstColumn, columnCount, to, stride);
        return true;
    }
    QImage decoded;
    if (!DecodeBmp(file, picture.Layout, decoded)) return false;
    QImage whole = WithLookablePixels(std::move(decoded));
    CopyRows(whole, firstRow, rowCount, firstColumn, columnCount, to, stride);
    const size_t bytes = size_t(whole.sizeInBytes());
    if (keptBytes_ + bytes <= keptBudget_) {
        kept_.emplace(picture.Line, std::move(whole));
        keptBytes_ += bytes;
    }
    return true;
}

void PictureRows::Forget(const PlacedPicture& picture) {
    banded_.erase(picture.Line);
    const auto kept = kept_.find(picture.Line);
    if (kept == kept_.end()) return;
    keptBytes_ -= size_t(kept->second.sizeInBytes());
    kept_.erase(kept);
}
