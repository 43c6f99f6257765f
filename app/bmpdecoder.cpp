#include "app/bmpdecoder.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

using Palette = std::array<QRgb, 256>;

constexpr QRgb kOpaque = 0xFF000000u;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

Palette ReadPalette(const uint8_t* file, const BmpLayout& layout) {
    Palette palette;
    palette.fill(kOpaque);  // black beyond the entries the file has
    const uint8_t* entry = file + layout.PaletteOffset;
    for (int i = 0; i < layout.PaletteEntries; ++i, entry += layout.PaletteEntryBytes)
        palette[size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    return palette;
}

QRgb* Line(QImage& image, const BmpLayout& layout, int storedRow) {
    const int y = layout.TopDown ? storedRow : layout.Height - 1 - storedRow;
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

void DecodePaletteRows(const uint8_t* file, const BmpLayout& layout, QImage& image) {
    const Palette palette = ReadPalette(file, layout);
    const int width = layout.Width;
    for (int row = 0; row < layout.Height; ++row) {
        const uint8_t* from = file + layout.PixelOffset + row * layout.RowBytes;
        QRgb* to = Line(image, layout, row);
        switch (layout.BitCount) {
        case 8:
            for (int x = 0; x < width; ++x) to[x] = palette[from[x]];
            break;
        case 4:
            for (int x = 0; x < width; ++x) to[x] = palette[(from[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        default:  // 1
            for (int x = 0; x < width; ++x) to[x] = palette[(from[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        }
    }
}

// One colour of a bit-field pixel, scaled from however many bits its mask
// has to 0..255.
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), largest_(mask ? mask >> shift_ : 0) {}
    uint32_t operator()(uint32_t pixel) const {
        if (largest_ == 0) return 0;
        const uint64_t value = (pixel & mask_) >> shift_;
        if (largest_ == 255) return uint32_t(value);
        return uint32_t((value * 255 + largest_ / 2) / largest_);
    }

private:
    uint32_t mask_;
    int shift_;
    uint64_t largest_;
};

void DecodeMaskRows(const uint8_t* file, const BmpLayout& layout, QImage& image) {
    const int width = layout.Width;
    const Channel red(layout.Masks[0]), green(layout.Masks[1]), blue(layout.Masks[2]);
    for (int row = 0; row < layout.Height; ++row) {
        const uint8_t* from = file + layout.PixelOffset + row * layout.RowBytes;
        QRgb* to = Line(image, layout, row);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = layout.BitCount == 16 ? U16(from + 2 * x) : U32(from + 4 * x);
            to[x] = kOpaque | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
        }
    }
}

// Run-length codes: pairs of bytes, a count and a value, or 0 and an escape
// (0 line end, 1 picture end, 2 a move right and up, 3 and more a run of
// stored pixels padded to whole 16-bit words). Rows count from the bottom.
void DecodeRunLengths(const uint8_t* file, size_t size, const BmpLayout& layout, QImage& image) {
    const Palette palette = ReadPalette(file, layout);
    image.fill(palette[0]);
    const bool four = layout.Coding == BmpCoding::Rle4;
    const int64_t width = layout.Width, height = layout.Height;
    // x may run past the right edge (later codes there are cut off); it
    // grows by at most 255 a code, so it cannot overflow.
    int64_t x = 0, y = 0;
    uchar* const bits = image.bits();  // once: scanLine() checks for sharing at every call
    const qsizetype lineBytes = image.bytesPerLine();
    auto put = [&](int64_t column, int index) {
        reinterpret_cast<QRgb*>(bits + (height - 1 - y) * lineBytes)[column] = palette[size_t(index)];
    };
    size_t at = size_t(layout.PixelOffset);
    while (y < height && at + 2 <= size) {
        const uint8_t count = file[at], value = file[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x + i < width; ++i)
                put(x + i, four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 2 > size) break;
            x += file[at];
            y += file[at + 1];
            at += 2;
        } else {
            for (int i = 0; i < value && x + i < width; ++i) {
                const size_t byte = at + size_t(four ? i / 2 : i);
                if (byte >= size) break;
                put(x + i, four ? ((i & 1) ? file[byte] & 0x0F : file[byte] >> 4) : file[byte]);
            }
            x += value;
            const size_t bytes = four ? (value + 1u) / 2 : value;
            at += (bytes + 1) & ~size_t(1);
        }
    }
}

}  // namespace

bool DecodeBmp(const uint8_t* file, size_t size, const BmpLayout& layout, QImage& picture) {
    QImage image(layout.Width, layout.Height, QImage::Format_RGB32);
    if (image.isNull()) return false;  // no memory for it
    if (layout.Coding != BmpCoding::Plain) DecodeRunLengths(file, size, layout, image);
    else if (layout.BitCount <= 8) DecodePaletteRows(file, layout, image);
    else DecodeMaskRows(file, layout, image);
    picture = std::move(image);
    return true;
}
