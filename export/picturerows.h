#pragma once
// Reads the part of a picture that a band of the export needs, as opaque
// 0xAARRGGBB pixels, the way the map view shows it (alpha in the file is
// never shown).
//
// Uncompressed pictures give just the rows asked for: one read of those
// rows, however large the picture. Run-length pictures can only be decoded
// from their start, so they are decoded whole and kept while bands still
// need them, up to a memory budget; beyond it each band's rows are decoded
// from the nearest place noted in the codes (RunLengthRows), so that the
// whole export still reads the codes about once.

#include "export/mappictures.h"
#include "picture/bmpdecoder.h"

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class PictureRows {
public:
    explicit PictureRows(size_t keptBytes = size_t(256) << 20) : keptBudget_(keptBytes) {}

    // Puts rows [firstRow, firstRow + rowCount) and columns [firstColumn,
    // firstColumn + columnCount) of the picture (its own coordinates, rows
    // from the top) at to, whose lines are stride pixels apart. False when
    // the file cannot be read (or changed since its header was read); the
    // pixels may then be partly drawn.
    bool Draw(const PlacedPicture& picture, int firstRow, int rowCount, int firstColumn, int columnCount,
              uint32_t* to, size_t stride);

    // The picture is no longer needed: what is kept of it is given back.
    void Forget(const PlacedPicture& picture);

private:
    bool DrawStoredRows(const class BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                        int firstColumn, int columnCount, uint32_t* to, size_t stride);
    bool DrawDecodedRows(const class BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                         int firstColumn, int columnCount, uint32_t* to, size_t stride);
    bool DrawFromWhole(const class BmpSource& file, const PlacedPicture& picture, int firstRow, int rowCount,
                       int firstColumn, int columnCount, uint32_t* to, size_t stride);

    std::vector<uint8_t> rows_;  // stored rows, reused from band to band
    std::map<size_t, QImage> kept_;  // whole run-length pictures by line
    std::map<size_t, std::unique_ptr<RunLengthRows>> banded_;  // those past the budget, by line
    size_t keptBytes_ = 0;
    size_t keptBudget_;
};
