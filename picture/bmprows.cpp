// BMP pages through the map pictures' own reader: plain rows are read from
// the file a band at a time (only the rows asked for), run-length pages a
// band of rows from the nearest place the codes were noted at.

#include "picture/bmpdecoder.h"
#include "picture/bmplayout.h"
#include "picture/scanrows.h"
#include "platform/text1251.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class BmpRows final : public ScanRows, private BmpBytes {
public:
    BmpRows(int fd, const BmpLayout& layout) : fd_(fd), layout_(layout) {
        width_ = layout.Width;
        height_ = layout.Height;
        if (layout.Coding != BmpCoding::Plain) runLengths_ = std::make_unique<RunLengthRows>(layout);
    }
    ~BmpRows() override { ::close(fd_); }
    BmpRows(const BmpRows&) = delete;
    BmpRows& operator=(const BmpRows&) = delete;

    ScanProblem Read(const QRect& part, uint8_t* to, size_t stride) override {
        try {
            // Bands of whole rows, as the decoder makes them.
            const int bandRows = int(std::clamp<int64_t>(kScanBandBytes / (int64_t(width_) * 4), 1, part.height()));
            for (int done = 0; done < part.height(); done += bandRows) {
                const int count = std::min(bandRows, part.height() - done);
                QImage rows;
                if (!DecodeRows(part.top() + done, count, rows)) return ScanProblem::Damaged;
                CopyColumns(rows, part.left(), part.width(), to + size_t(done) * stride, stride);
            }
            return ScanProblem::None;
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
    }

private:
    int64_t ReadSome(void* to, size_t bytes, int64_t offset) const override { return ReadFileAt(fd_, to, bytes, offset); }

    int64_t StoredRowOffset(int row) const {
        const int stored = layout_.TopDown ? row : layout_.Height - 1 - row;
        return layout_.PixelOffset + int64_t(stored) * layout_.RowBytes;
    }

    // Rows [top, top + count) as an image of the decoder's kind.
    bool DecodeRows(int top, int count, QImage& rows) {
        if (runLengths_) return runLengths_->Decode(*this, top, count, rows);
        // A run of plain rows is a picture of its own: the same layout, fewer
        // rows, its pixels starting further on.
        BmpLayout band = layout_;
        band.Height = count;
        band.PixelOffset = std::min(StoredRowOffset(top), StoredRowOffset(top + count - 1));
        if (!RowsAsStored(band)) return DecodeBmp(*this, band, rows);
        // Rows kept as stored: read straight, turned into RGB below.
        QImage image(band.Width, count, band.BitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        if (image.isNull()) throw std::bad_alloc();
        std::vector<uint8_t> stored(size_t(band.RowBytes) * size_t(count));
        if (ReadSome(stored.data(), stored.size(), band.PixelOffset) != int64_t(stored.size())) return false;
        const size_t lineBytes = size_t(image.bytesPerLine());
        for (int i = 0; i < count; ++i) {
            const int storedRow = band.TopDown ? i : count - 1 - i;
            std::memcpy(image.scanLine(i), stored.data() + size_t(storedRow) * size_t(band.RowBytes),
                        std::min(lineBytes, size_t(band.RowBytes)));
        }
        rows = std::move(image);
        return true;
    }

    static void CopyColumns(const QImage& rows, int left, int width, uint8_t* to, size_t stride) {
        const QImage rgb = rows.format() == QImage::Format_RGB888 ? rows : rows.convertToFormat(QImage::Format_RGB888);
        if (rgb.isNull()) throw std::bad_alloc();
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(to + size_t(y) * stride, rgb.constScanLine(y) + size_t(left) * 3, size_t(width) * 3);
    }

    int fd_;
    BmpLayout layout_;
    std::unique_ptr<RunLengthRows> runLengths_;
};

// Why a file that starts as a BMP is not read: a size beyond the bound is
// told as such; a header we do not know, as the format; the rest is damage.
ScanProblem WhyNotRead(const uint8_t* head, size_t bytes) {
    if (bytes < 14 + 16) return ScanProblem::Damaged;
    const uint32_t infoSize = U32(head + 14);
    if (infoSize < 40 || bytes < 14 + 40) return ScanProblem::Damaged;
    const int64_t width = int32_t(U32(head + 18));
    const int64_t height = std::abs(int64_t(int32_t(U32(head + 22))));
    if (width > 0 && height > 0 && (!PageSizeAccepted(width, height) || width * height > kMaxBmpPixels))
        return ScanProblem::TooLarge;
    const uint32_t compression = U32(head + 30);
    if (compression == 4 || compression == 5) return ScanProblem::Unsupported;  // JPEG or PNG inside
    return ScanProblem::Damaged;
}

}  // namespace

std::unique_ptr<ScanRows> OpenBmpRows(const std::string& path, ScanProblem& problem) {
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        problem = ScanProblem::NoFile;
        return nullptr;
    }
    uint8_t head[kBmpHeadBytes];
    const int64_t got = ReadFileAt(fd, head, size_t(std::min<int64_t>(info.st_size, int64_t(sizeof head))), 0);
    BmpLayout layout;
    if (got < 0 || !ReadBmpLayout(head, size_t(got), info.st_size, layout)) {
        ::close(fd);
        problem = got < 0 ? ScanProblem::NoFile : WhyNotRead(head, size_t(got));
        return nullptr;
    }
    problem = ScanProblem::None;
    return std::make_unique<BmpRows>(fd, layout);
}
