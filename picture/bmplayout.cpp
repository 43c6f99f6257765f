#include "picture/bmplayout.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr int64_t kFileHeader = 14;
constexpr int64_t kOs2Header = 12;
constexpr int64_t kInfoHeader = 40;

// QImage refuses rows of more than INT_MAX bytes; 32 bits a pixel is the
// widest picture we make.
constexpr int64_t kMaxWidth = (INT_MAX - 31) / 32;

// A run-length picture may be mostly skipped, so its data can be far smaller
// than its pixels; up to this many pixels it gets the benefit of the doubt,
// above it needs a byte of data for every 1024 pixels, so that a few bytes
// cannot claim gigabytes.
constexpr int64_t kFreeRunLengthPixels = int64_t(1) << 24;
constexpr int64_t kRunLengthPixelsPerByte = 1024;

bool KnownBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

void SetDefaultMasks(BmpLayout& layout) {
    if (layout.BitCount == 16) {
        layout.Masks[0] = 0x7C00, layout.Masks[1] = 0x03E0, layout.Masks[2] = 0x001F;  // 5-5-5
    } else if (layout.BitCount == 32) {
        layout.Masks[0] = 0xFF0000, layout.Masks[1] = 0xFF00, layout.Masks[2] = 0xFF;
    }
}

}  // namespace

bool ReadBmpLayout(const uint8_t* head, size_t headBytes, int64_t fileSize, BmpLayout& layout) {
    const int64_t have = std::min<int64_t>(int64_t(headBytes), fileSize);
    if (have < kFileHeader + 4 || head[0] != 'B' || head[1] != 'M') return false;
    BmpLayout result;
    result.PixelOffset = U32(head + 10);
    const int64_t infoSize = U32(head + 14);
    if (infoSize != kOs2Header && infoSize < kInfoHeader) return false;
    if (kFileHeader + infoSize > fileSize) return false;
    // Past this point the header's first bytes are all in head.
    const uint8_t* info = head + kFileHeader;
    int64_t width = 0, height = 0;
    uint32_t compression = kRgb;
    uint32_t coloursUsed = 0;
    if (infoSize == kOs2Header) {
        width = U16(info + 4);
        height = U16(info + 6);
        result.BitCount = U16(info + 10);
        result.PaletteEntryBytes = 3;
    } else {
        width = int32_t(U32(info + 4));
        height = int32_t(U32(info + 8));
        result.BitCount = U16(info + 14);
        compression = U32(info + 16);
        coloursUsed = U32(info + 32);
    }
    if (height < 0) {
        result.TopDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > kMaxWidth || width * height > kMaxBmpPixels) return false;
    result.Width = int(width);
    result.Height = int(height);
    if (!KnownBitCount(result.BitCount)) return false;

    switch (compression) {
    case kRgb:
        SetDefaultMasks(result);
        break;
    case kRle8:
    case kRle4:
        // Run lengths code palette pixels, from the bottom row up only.
        if (result.BitCount != (compression == kRle8 ? 8 : 4) || result.TopDown) return false;
        result.Coding = compression == kRle8 ? BmpCoding::Rle8 : BmpCoding::Rle4;
        break;
    case kBitFields:
    case kAlphaBitFields: {
        if (result.BitCount != 16 && result.BitCount != 32) return false;
        // The masks follow the 40-byte header, or are its extension's first
        // fields: at the same place either way. Alpha is not shown.
        const int64_t masksEnd = kFileHeader + kInfoHeader + (compression == kAlphaBitFields ? 16 : 12);
        if (masksEnd > fileSize || masksEnd > have) return false;
        for (int i = 0; i < 3; ++i) result.Masks[i] = U32(info + kInfoHeader + 4 * i);
        break;
    }
    default:
        return false;  // JPEG, PNG and other codings inside a BMP
    }

    if (result.BitCount <= 8) {
        const int64_t full = int64_t(1) << result.BitCount;
        result.PaletteEntries = int(coloursUsed == 0 || coloursUsed > full ? full : coloursUsed);
        result.PaletteOffset = kFileHeader + infoSize;
        if (result.PaletteOffset + int64_t(result.PaletteEntries) * result.PaletteEntryBytes > fileSize) return false;
    }

    if (result.PixelOffset >= fileSize) return false;
    const int64_t available = fileSize - result.PixelOffset;
    result.RowBytes = (width * result.BitCount + 31) / 32 * 4;
    if (result.Coding == BmpCoding::Plain) {
        if (result.RowBytes * height > available) return false;
    } else {
        if (width * height > std::max(kFreeRunLengthPixels, available * kRunLengthPixelsPerByte)) return false;
    }
    layout = result;
    return true;
}
