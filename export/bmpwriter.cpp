/*
 * Writes a BMP in one forward pass: Begin puts out the complete header, WriteBand converts and
 * appends rows, Finish reports whether the file failed. The header states the final sizes in
 * advance and rows are not counted here, so the caller must deliver exactly the height it
 * announced, lowest band first.
 */
#include "export/bmpwriter.h"

#include <cstdint>

namespace {

constexpr int64_t kHeaderBytes = 14 + 40;

// Rows are padded to a multiple of four bytes: width 5 takes 15 bytes, stored as 16.
int64_t RowBytesOf(int64_t width) { return (width * 3 + 3) / 4 * 4; }

void Put16(uint8_t* at, uint32_t value) { at[0] = uint8_t(value), at[1] = uint8_t(value >> 8); }
void Put32(uint8_t* at, uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = uint8_t(value >> (8 * k));
}

}  // namespace

bool BmpWriter::Holds(int64_t width, int64_t height) const {
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return false;
    // Divided, not multiplied: the product of two such sides overflows.
    return height <= (int64_t(UINT32_MAX) - kHeaderBytes) / RowBytesOf(width);
}

bool BmpWriter::Begin(ExportFile& file, int64_t width, int64_t height) {
    if (!Holds(width, height)) return false;
    file_ = &file;
    width_ = width;
    rowBytes_ = RowBytesOf(width);
    line_.assign(size_t(rowBytes_), 0);  // the padding stays zero
    const int64_t pixelBytes = rowBytes_ * height;
    uint8_t header[kHeaderBytes] = {'B', 'M'};
    Put32(header + 2, uint32_t(kHeaderBytes + pixelBytes));
    Put32(header + 10, uint32_t(kHeaderBytes));
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(width));
    Put32(header + 22, uint32_t(height));  // positive: bottom-up
    Put16(header + 26, 1);                 // planes
    Put16(header + 28, 24);
    Put32(header + 34, uint32_t(pixelBytes));
    Put32(header + 38, 2835);  // 72 dots an inch, as picture programs write
    Put32(header + 42, 2835);
    return file.Write(header, sizeof header);
}

bool BmpWriter::WriteBand(const uint32_t* pixels, int rows) {
    if (!file_) return false;
    // Rows inside a band run downwards, so they are taken last to first to keep the file
    // bottom-up.
    for (int row = rows - 1; row >= 0; --row) {
        const uint32_t* from = pixels + size_t(row) * size_t(width_);
        uint8_t* to = line_.data();
        for (int64_t x = 0; x < width_; ++x, to += 3) {
            const uint32_t p = from[x];
            // Bytes go out as blue, green, red; alpha is dropped.
            to[0] = uint8_t(p), to[1] = uint8_t(p >> 8), to[2] = uint8_t(p >> 16);
        }
        if (!file_->Write(line_.data(), line_.size())) return false;
    }
    return true;
}

bool BmpWriter::Finish() { return file_ && !file_->Failed(); }
