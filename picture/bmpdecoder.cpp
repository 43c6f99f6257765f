#include "picture/bmpdecoder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

int64_t ReadFileAt(int fd, void* to, size_t bytes, int64_t offset) {
    auto* at = static_cast<char*>(to);
    int64_t copied = 0;
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, at, bytes, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;  // the end of the file
        at += got, offset += got, copied += got, bytes -= size_t(got);
    }
    return copied;
}

namespace {

using Palette = std::array<QRgb, 256>;

constexpr QRgb kOpaque = 0xFF000000u;

// Rows are fetched this many bytes at a time (one row at least), run-length
// codes half as many: little memory beside the picture, few reads.
constexpr size_t kRowPieceBytes = size_t(1) << 18;
constexpr size_t kCodePieceBytes = size_t(1) << 17;

bool ReadExactly(const BmpBytes& bytes, void* to, size_t count, int64_t offset) {
    return bytes.ReadSome(to, count, offset) == int64_t(count);
}

bool ReadPalette(const BmpBytes& bytes, const BmpLayout& layout, Palette& palette) {
    palette.fill(kOpaque);  // black beyond the entries the file has
    uint8_t entries[256 * 4];
    const size_t size = size_t(layout.PaletteEntries) * size_t(layout.PaletteEntryBytes);
    if (size > sizeof entries || !ReadExactly(bytes, entries, size, layout.PaletteOffset)) return false;
    const uint8_t* entry = entries;
    for (int i = 0; i < layout.PaletteEntries; ++i, entry += layout.PaletteEntryBytes)
        palette[size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    return true;
}

// The picture's lines, as the file's rows are numbered: colours (QRgb) or
// palette indexes (uint8_t).
template <class Pixel>
class Lines {
public:
    Lines(QImage& image, const BmpLayout& layout)
        : bits_(image.bits()), lineBytes_(image.bytesPerLine()), height_(layout.Height), topDown_(layout.TopDown) {}
    Pixel* operator()(int64_t storedRow) const {
        const int64_t y = topDown_ ? storedRow : height_ - 1 - storedRow;
        return reinterpret_cast<Pixel*>(bits_ + y * lineBytes_);
    }

private:
    uchar* bits_;  // once: scanLine() checks for sharing at every call
    qsizetype lineBytes_;
    int64_t height_;
    bool topDown_;
};

// Hands the stored rows to decode(rows, first row, row count) a piece at a
// time. False when a row cannot be read.
template <class DecodeRows>
bool ForEachPiece(const BmpBytes& bytes, const BmpLayout& layout, DecodeRows decode) {
    const size_t rowBytes = size_t(layout.RowBytes);
    const int rowsAPiece = int(std::clamp<size_t>(kRowPieceBytes / rowBytes, 1, size_t(layout.Height)));
    std::vector<uint8_t> piece(size_t(rowsAPiece) * rowBytes);
    for (int row = 0; row < layout.Height; row += rowsAPiece) {
        const int count = std::min(rowsAPiece, layout.Height - row);
        if (!ReadExactly(bytes, piece.data(), size_t(count) * rowBytes, layout.PixelOffset + int64_t(row) * layout.RowBytes))
            return false;
        decode(piece.data(), row, count);
    }
    return true;
}

// The loops below keep what they look up in locals of their own: stores to
// the picture's pixels could otherwise alias it and force a reload per pixel.

bool DecodePaletteRows(const BmpBytes& bytes, const BmpLayout& layout, QImage& image) {
    const Lines<uint8_t> lines(image, layout);
    const int width = layout.Width, bitCount = layout.BitCount;
    const size_t rowBytes = size_t(layout.RowBytes);
    return ForEachPiece(bytes, layout, [&](const uint8_t* rows, int first, int count) {
        for (int i = 0; i < count; ++i) {
            const uint8_t* from = rows + size_t(i) * rowBytes;
            uint8_t* to = lines(first + i);
            switch (bitCount) {
            case 8:
                std::copy(from, from + width, to);
                break;
            case 4:
                for (int x = 0; x < width; ++x) to[x] = uint8_t((from[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
                break;
            default:  // 1
                for (int x = 0; x < width; ++x) to[x] = uint8_t((from[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            }
        }
    });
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

bool DecodeMaskRows(const BmpBytes& bytes, const BmpLayout& layout, QImage& image) {
    const Lines<QRgb> lines(image, layout);
    const int width = layout.Width;
    const bool sixteen = layout.BitCount == 16;
    const size_t rowBytes = size_t(layout.RowBytes);
    const uint32_t masks[3] = {layout.Masks[0], layout.Masks[1], layout.Masks[2]};
    return ForEachPiece(bytes, layout, [&](const uint8_t* rows, int first, int count) {
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
        for (int i = 0; i < count; ++i) {
            const uint8_t* from = rows + size_t(i) * rowBytes;
            QRgb* to = lines(first + i);
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = sixteen ? U16(from + 2 * x) : U32(from + 4 * x);
                to[x] = kOpaque | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
            }
        }
    });
}

// Run-length codes byte by byte, fetched a piece at a time, up to the end of
// the file or of the most the picture can need.
class CodeStream {
public:
    CodeStream(const BmpBytes& bytes, int64_t from, int64_t most)
        : bytes_(bytes), next_(from), end_(from + most), piece_(size_t(std::clamp<int64_t>(most, 1, kCodePieceBytes))) {}
    // The next byte; -1 where the codes end.
    int Next() {
        if (at_ == have_ && !Fill()) return -1;
        return piece_[at_++];
    }
    // Up to count bytes; how many there were.
    size_t Take(uint8_t* to, size_t count) {
        size_t taken = 0;
        for (int byte; taken < count && (byte = Next()) >= 0;) to[taken++] = uint8_t(byte);
        return taken;
    }
    bool Failed() const { return failed_; }
    // The offset of the byte Next gives next.
    int64_t Position() const { return next_ - int64_t(have_ - at_); }

private:
    bool Fill() {
        if (next_ >= end_) return false;
        // Small at first: a band of a few rows reads a little of the codes.
        const size_t want = std::min(want_, piece_.size());
        want_ *= 2;
        const int64_t got = bytes_.ReadSome(piece_.data(), size_t(std::min<int64_t>(int64_t(want), end_ - next_)), next_);
        if (got <= 0) {
            failed_ = got < 0;
            end_ = next_;
            return false;
        }
        next_ += got;
        at_ = 0;
        have_ = size_t(got);
        return true;
    }

    const BmpBytes& bytes_;
    int64_t next_;  // the file's next byte to fetch
    int64_t end_;
    std::vector<uint8_t> piece_;
    size_t at_ = 0, have_ = 0;
    size_t want_ = size_t(1) << 9;
    bool failed_ = false;
};

// Run-length codes: pairs of bytes, a count and a value, or 0 and an escape
// (0 line end, 1 picture end, 2 a move right and up, 3 and more a run of
// stored pixels padded to whole 16-bit words). Rows count from the bottom.
// Decodes from place on up to row lastRow, putting the pixels of each row
// where line(row) points (nowhere when null); notes in places where the
// codes stood as they first reached each every-th row past the last noted.
template <class LineOf>
bool RunLengths(const BmpBytes& bytes, const BmpLayout& layout, RunLengthPlace place, int64_t lastRow, LineOf line,
                std::vector<RunLengthPlace>* places, int64_t every) {
    const bool four = layout.Coding == BmpCoding::Rle4;
    const int64_t width = layout.Width, height = layout.Height;
    // x may run past the right edge (later codes there are cut off); it
    // grows by at most 255 a code, so it cannot overflow.
    int64_t x = place.X, y = place.Y;
    uint8_t* row = line(y);
    CodeStream codes(bytes, place.Offset, layout.PixelOffset + MostRunLengthBytes(layout) - place.Offset);
    auto moved = [&] {
        row = y < height ? line(y) : nullptr;
        if (places && y / every > places->back().Y / every) places->push_back({codes.Position(), x, y});
    };
    while (y < height && y <= lastRow) {
        const int count = codes.Next(), value = codes.Next();
        if (value < 0) break;
        if (count > 0) {
            if (row)
                for (int i = 0; i < count && x + i < width; ++i)
                    row[x + i] = uint8_t(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
            moved();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int right = codes.Next(), up = codes.Next();
            if (up < 0) break;
            x += right;
            y += up;
            if (up > 0) moved();
        } else {
            uint8_t stored[256];
            const size_t storedBytes = four ? (value + 1u) / 2 : size_t(value);
            const size_t got = codes.Take(stored, (storedBytes + 1) & ~size_t(1));
            if (row)
                for (int i = 0; i < value && x + i < width; ++i) {
                    const size_t byte = size_t(four ? i / 2 : i);
                    if (byte >= got) break;
                    row[x + i] = four ? ((i & 1) ? stored[byte] & 0x0F : stored[byte] >> 4) : stored[byte];
                }
            x += value;
        }
    }
    return !codes.Failed();
}

bool DecodeRunLengths(const BmpBytes& bytes, const BmpLayout& layout, QImage& image) {
    image.fill(0);
    const Lines<uint8_t> lines(image, layout);
    return RunLengths(bytes, layout, RunLengthPlace{layout.PixelOffset, 0, 0}, layout.Height - 1, lines, nullptr, 1);
}

}  // namespace

int64_t MostRunLengthBytes(const BmpLayout& layout) {
    return 4 * int64_t(layout.Width) * layout.Height + 8 * int64_t(layout.Height);
}

bool KeptIndexed(const BmpLayout& layout) { return layout.Coding != BmpCoding::Plain || layout.BitCount <= 8; }

bool DecodeBmp(const BmpBytes& bytes, const BmpLayout& layout, QImage& picture) {
    const bool indexed = KeptIndexed(layout);
    QImage image(layout.Width, layout.Height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull()) return false;  // no memory for it
    if (indexed) {
        // Every index a byte can hold has a colour: black beyond the file's palette.
        Palette palette;
        if (!ReadPalette(bytes, layout, palette)) return false;
        image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
    }
    bool decoded = false;
    if (layout.Coding != BmpCoding::Plain) decoded = DecodeRunLengths(bytes, layout, image);
    else if (indexed) decoded = DecodePaletteRows(bytes, layout, image);
    else decoded = DecodeMaskRows(bytes, layout, image);
    if (!decoded) return false;
    picture = std::move(image);
    return true;
}

RunLengthRows::RunLengthRows(const BmpLayout& layout) : layout_(layout) {
    places_.push_back({layout.PixelOffset, 0, 0});
}

bool RunLengthRows::Decode(const BmpBytes& bytes, int firstRow, int count, QImage& rows) {
    if (layout_.Coding == BmpCoding::Plain || firstRow < 0 || count <= 0 || firstRow + count > layout_.Height) return false;
    if (colours_.isEmpty()) {
        Palette palette;
        if (!ReadPalette(bytes, layout_, palette)) return false;
        colours_ = QList<QRgb>(palette.begin(), palette.end());
    }
    QImage image(layout_.Width, count, QImage::Format_Indexed8);
    if (image.isNull()) return false;
    image.setColorTable(colours_);
    image.fill(0);
    // Rows count from the bottom in the codes: the band's lowest row is the
    // first the codes reach.
    const int64_t lowest = int64_t(layout_.Height) - firstRow - count, highest = lowest + count - 1;
    const auto after = std::upper_bound(places_.begin(), places_.end(), lowest,
                                        [](int64_t row, const RunLengthPlace& place) { return row < place.Y; });
    const RunLengthPlace from = *(after - 1);  // the first place is row 0
    uchar* const bits = image.bits();
    const qsizetype lineBytes = image.bytesPerLine();
    auto line = [&](int64_t row) -> uint8_t* {
        return row >= lowest && row <= highest ? bits + (highest - row) * lineBytes : nullptr;
    };
    if (!RunLengths(bytes, layout_, from, highest, line, &places_, kPlaceRows)) return false;
    rows = std::move(image);
    return true;
}
