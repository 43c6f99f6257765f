/*
 * Turns one rectangle of a picture file into rows of grey floats, top row first and packed at the
 * rectangle's width. ReadGreyArea opens the file, takes its layout, checks the rectangle against
 * it and then picks one of three ways to fill the same array: stored rows read directly, plain
 * rows of other kinds decoded in bands, or the whole picture decoded at once. The last two pass
 * their images through TakeGrey. The array reaches the caller's image only when the chosen way
 * succeeds, so a half-filled one is simply thrown away.
 */
#include "align/picturegrey.h"

#include "picture/bmpdecoder.h"
#include "picture/bmplayout.h"
#include "picture/picturefile.h"
#include "picture/picturepath.h"
#include "platform/text1251.h"

#include <QImage>

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A run-length picture is decoded whole; beyond this it is not aligned.
constexpr int64_t kMostDecodedBytes = int64_t(64) << 20;
// Rows are decoded or read this many bytes at a time.
constexpr int64_t kPieceBytes = int64_t(1) << 20;

// The weights add up to 1, so grey keeps the range of the channels: (200, 200, 200) stays about
// 200.
float Grey(int r, int g, int b) { return 0.299f * float(r) + 0.587f * float(g) + 0.114f * float(b); }

// Owns one descriptor for its lifetime, so the layout and the rows read through it come from the
// same open file even if the path is replaced meanwhile. As a BmpBytes it is also what DecodeBmp
// reads from.
class OpenPicture final : public BmpBytes {
public:
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; ReadLayout then turns away
    // whatever is not a regular file. A failed open leaves a negative descriptor, which ReadLayout
    // tests too.
    explicit OpenPicture(const std::string& path)
        : fd_(::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenPicture() override {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenPicture(const OpenPicture&) = delete;
    OpenPicture& operator=(const OpenPicture&) = delete;

    int64_t ReadSome(void* to, size_t bytes, int64_t offset) const override { return ReadFileAt(fd_, to, bytes, offset); }
    // A short read counts as failure, so callers never go on with a partly filled buffer.
    bool ReadAt(void* to, size_t bytes, int64_t offset) const { return ReadSome(to, bytes, offset) == int64_t(bytes); }

    bool ReadLayout(BmpLayout& layout) const {
        struct stat info {};
        if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        uint8_t head[kBmpHeadBytes];
        const size_t bytes = size_t(std::min<int64_t>(info.st_size, int64_t(sizeof head)));
        return ReadAt(head, bytes, 0) && ReadBmpLayout(head, bytes, info.st_size, layout);
    }

private:
    int fd_ = -1;
};

// The file offset of a picture row (top row 0) of a plain picture.
int64_t RowOffset(const BmpLayout& layout, int64_t row) {
    // Bottom-up with Height 100, row 99 lies at PixelOffset itself and row 0 lies 99 rows after
    // it.
    return layout.PixelOffset + (layout.TopDown ? row : layout.Height - 1 - row) * layout.RowBytes;
}

// 24- and 32-bit rows as stored: the rectangle's part of each row, read
// with whole rows at a time where the rectangle takes most of a row.
bool ReadStoredRows(const OpenPicture& file, const BmpLayout& layout, const Box& area, float* out) {
    const int pixelBytes = layout.BitCount / 8;
    const int64_t width = area.Width();
    const int64_t partBytes = width * pixelBytes;
    // For example, with rows of 3000 bytes at 24 bits, a rectangle 500 pixels wide needs 1500
    // bytes and reads whole rows; at 499 it needs 1497 and reads each row's part alone.
    const bool wholeRows = partBytes * 2 >= layout.RowBytes;
    // At least one row, or a row longer than the piece would give zero and the loop would not
    // advance.
    const int64_t rowsAPiece = std::clamp<int64_t>(kPieceBytes / layout.RowBytes, 1, area.Height());
    std::vector<uint8_t> piece(size_t(wholeRows ? rowsAPiece * layout.RowBytes : partBytes));
    for (int64_t y = area.Y0; y < area.Y1;) {
        int64_t count = 1;
        if (wholeRows) {
            // Stored rows run bottom-up unless the picture is top-down: read
            // a run of neighbouring rows in one go, whichever way they lie.
            count = std::min(rowsAPiece, area.Y1 - y);
            const int64_t first = layout.TopDown ? RowOffset(layout, y) : RowOffset(layout, y + count - 1);
            if (!file.ReadAt(piece.data(), size_t(count * layout.RowBytes), first)) return false;
        } else if (!file.ReadAt(piece.data(), size_t(partBytes), RowOffset(layout, y) + area.X0 * pixelBytes)) {
            return false;
        }
        for (int64_t i = 0; i < count; ++i) {
            // In a bottom-up run of 4, picture row y is the last one stored, index 3.
            const int64_t stored = layout.TopDown ? i : count - 1 - i;
            const uint8_t* p = piece.data() + (wholeRows ? stored * layout.RowBytes + area.X0 * pixelBytes : 0);
            float* line = out + (y + i - area.Y0) * width;
            // Stored pixels run blue, green, red; a fourth byte is stepped over.
            for (int64_t x = 0; x < width; ++x, p += pixelBytes) line[x] = Grey(p[2], p[1], p[0]);
        }
        y += count;
    }
    return true;
}

// Any picture as the reader decodes it (colours or palette indexes).
void TakeGrey(const QImage& image, int64_t x0, int64_t y0, int64_t width, int64_t rows, float* out) {
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_Indexed8
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    // Always 256 entries, so an index beyond a shorter colour table reads 0 instead of running off
    // the end.
    std::vector<float> palette(256, 0.0f);
    const QList<QRgb> colours = rgb.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i)
        palette[size_t(i)] = Grey(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]));
    for (int64_t y = 0; y < rows; ++y) {
        float* line = out + y * width;
        if (rgb.format() == QImage::Format_Indexed8) {
            const uchar* p = rgb.constScanLine(int(y0 + y)) + x0;
            for (int64_t x = 0; x < width; ++x) line[x] = palette[p[x]];
        } else {
            const auto* p = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(y0 + y))) + x0;
            for (int64_t x = 0; x < width; ++x) line[x] = Grey(qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
        }
    }
}

// Other plain pictures (palettes, 16 bits, bit fields): bands of whole rows
// decoded by the picture reader, as if each band were a picture of its own.
bool DecodeBands(const OpenPicture& file, const BmpLayout& layout, const Box& area, float* out) {
    const int64_t rowsAPiece = std::clamp<int64_t>(kPieceBytes / (4 * int64_t(layout.Width)), 1, area.Height());
    for (int64_t y = area.Y0; y < area.Y1; y += rowsAPiece) {
        const int64_t count = std::min(rowsAPiece, area.Y1 - y);
        BmpLayout band = layout;
        band.Height = int(count);
        // A band must start at its first stored row, which bottom-up is its lowest picture row.
        // TopDown is copied along, so the decoded band's row 0 is picture row y.
        band.PixelOffset = layout.TopDown ? RowOffset(layout, y) : RowOffset(layout, y + count - 1);
        QImage image;
        if (!DecodeBmp(file, band, image)) return false;
        TakeGrey(image, area.X0, 0, area.Width(), count, out + (y - area.Y0) * area.Width());
    }
    return true;
}

}  // namespace

bool ReadPictureSize(const std::string& path, int& width, int& height) {
    PictureInfo info;
    if (!ReadPictureInfo(path, info)) return false;
    width = info.Width;
    height = info.Height;
    return true;
}

bool ReadGreyArea(const std::string& path, const Box& area, GreyImage& grey) {
    if (!NamesPictureFile(path) || area.Empty()) return false;
    try {
        const OpenPicture file(path);
        BmpLayout layout;
        if (!file.ReadLayout(layout)) return false;
        // As the rectangle is not empty, passing this also means Width is at least 1, which
        // DecodeBands relies on when dividing by it.
        if (area.X0 < 0 || area.Y0 < 0 || area.X1 > layout.Width || area.Y1 > layout.Height) return false;
        std::vector<float> pixels(size_t(area.Area()));
        bool read = false;
        if (RowsAsStored(layout)) {
            read = ReadStoredRows(file, layout, area, pixels.data());
        } else if (layout.Coding == BmpCoding::Plain) {
            read = DecodeBands(file, layout, area, pixels.data());
        } else {
            QImage whole;
            // This opens the path anew, so the file may have changed since the layout was read;
            // comparing sizes keeps TakeGrey inside the decoded image.
            read = LoadPictureFile(path, whole, kMostDecodedBytes) && whole.width() == layout.Width &&
                   whole.height() == layout.Height;
            if (read) TakeGrey(whole, area.X0, area.Y0, area.Width(), area.Height(), pixels.data());
        }
        if (!read) return false;
        grey.Area = area;
        grey.Pixels = std::move(pixels);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
