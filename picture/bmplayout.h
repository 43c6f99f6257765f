#pragma once
// Where a BMP file keeps its palette and pixels and how they are coded, as
// its headers say, checked against the file's size. Every kind a Windows
// picture control shows: the 12-byte OS/2 header and the 40-byte one with
// its later extensions (52, 56, 108, 124 bytes); 1, 4, 8, 16, 24 and 32 bits
// a pixel; plain rows, bit fields, RLE8 and RLE4; rows bottom-up or top-down.

#include <cstddef>
#include <cstdint>

// The little-endian numbers of a BMP file's headers and pixels.
inline uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum class BmpCoding { Plain, Rle8, Rle4 };

struct BmpLayout {
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int BitCount = 0;  // 1, 4, 8, 16, 24 or 32
    BmpCoding Coding = BmpCoding::Plain;
    // Red, green and blue masks of a 16- or 32-bit pixel.
    uint32_t Masks[3] = {};
    int64_t PixelOffset = 0;
    int64_t RowBytes = 0;  // a stored plain row, padded to 4 bytes
    int64_t PaletteOffset = 0;
    int PaletteEntries = 0;  // 0 above 8 bits
    int PaletteEntryBytes = 4;  // 3 with the OS/2 header
};

// Enough of a file's start for ReadBmpLayout: both headers and the masks
// that may follow them.
constexpr size_t kBmpHeadBytes = 14 + 124;

// The largest picture we agree to decode, in pixels: beyond any real map or
// cutter source, well within memory.
constexpr int64_t kMaxBmpPixels = int64_t(1) << 30;

// head: the file's first min(fileSize, kBmpHeadBytes) bytes. False for what
// is no BMP we read or does not fit in the file: uncompressed rows and the
// palette must all be there; run-length data must at least start there (and
// a large run-length picture needs data to match its size).
bool ReadBmpLayout(const uint8_t* head, size_t headBytes, int64_t fileSize, BmpLayout& layout);

// Kinds whose stored rows are an image's lines byte for byte (rows padded to
// 4 bytes alike): plain 24-bit as Format_BGR888, and 32-bit in the standard
// order as Format_RGB32 once every alpha byte is set. Maps are made of
// these; the reader takes their rows straight from the file.
inline bool RowsAsStored(const BmpLayout& layout) {
    if (layout.Coding != BmpCoding::Plain) return false;
    return layout.BitCount == 24 ||
           (layout.BitCount == 32 && layout.Masks[0] == 0xFF0000 && layout.Masks[1] == 0xFF00 && layout.Masks[2] == 0xFF);
}
