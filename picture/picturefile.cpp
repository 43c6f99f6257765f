#include "picture/picturefile.h"

#include "picture/bmpdecoder.h"
#include "picture/bmplayout.h"
#include "picture/pictureinfoin.h"
#include "picture/picturepath.h"
#include "platform/text1251.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// An open picture file, closed on every way out.
class PictureFile final : public BmpBytes {
public:
    explicit PictureFile(const std::string& path) : PictureFile(AT_FDCWD, path) {}
    // A name within folder (a handle); a path as it stands for AT_FDCWD.
    PictureFile(int folder, const std::string& path)
        // O_NONBLOCK: a FIFO in a picture's place must not hang the opening.
        : fd_(::openat(folder, ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat info {};
        if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
    }
    ~PictureFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    int64_t ReadSome(void* to, size_t bytes, int64_t offset) const override {
        return ReadFileAt(fd_, to, bytes, offset);
    }

    // Exactly bytes bytes from offset, or false (a file that shrank since,
    // a read error).
    bool ReadAt(void* to, size_t bytes, int64_t offset) const { return ReadSome(to, bytes, offset) == int64_t(bytes); }

    // The file's first bytes and what they say of its layout.
    bool ReadLayout(BmpLayout& layout) const {
        if (size_ < 0) return false;
        uint8_t head[kBmpHeadBytes];
        const size_t bytes = size_t(std::min<int64_t>(size_, int64_t(sizeof head)));
        return ReadAt(head, bytes, 0) && ReadBmpLayout(head, bytes, size_, layout);
    }

    // Rows stored as the image keeps them are read straight into its lines,
    // the rows' order turned by the order of the read's buffers.
    bool ReadRowsAsStored(const BmpLayout& layout, QImage& picture) const {
        const bool rgb32 = layout.BitCount == 32;
        QImage image(layout.Width, layout.Height, rgb32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        if (image.isNull() || image.bytesPerLine() != layout.RowBytes) return false;
        const size_t rowBytes = size_t(layout.RowBytes);
        uchar* const bits = image.bits();  // once: scanLine() checks for sharing at every call
        auto line = [&](int row) { return bits + size_t(layout.TopDown ? row : layout.Height - 1 - row) * rowBytes; };
        iovec rows[IOV_MAX];
        int row = 0;
        while (row < layout.Height) {
            const int count = std::min(layout.Height - row, int(IOV_MAX));
            for (int i = 0; i < count; ++i) rows[i] = {line(row + i), rowBytes};
            const int64_t offset = layout.PixelOffset + int64_t(row) * layout.RowBytes;
            const ssize_t got = ::preadv(fd_, rows, count, offset);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            row += int(size_t(got) / rowBytes);
            // A short read may stop inside a row: finish that one alone.
            const size_t part = size_t(got) % rowBytes;
            if (part > 0) {
                if (!ReadAt(line(row) + part, rowBytes - part, offset + got)) return false;
                ++row;
            }
        }
        // Tiles are opaque whatever the file's alpha says.
        if (rgb32) {
            auto* pixel = reinterpret_cast<uint32_t*>(bits);
            for (const auto* end = pixel + size_t(image.sizeInBytes() / 4); pixel != end; ++pixel)
                *pixel = qFromLittleEndian(*pixel) | 0xFF000000u;
        }
        picture = std::move(image);
        return true;
    }

    // Only what the header points at is read: a file far longer than its
    // picture costs no more than the picture.
    bool ReadDecoded(const BmpLayout& layout, QImage& picture) const { return DecodeBmp(*this, layout, picture); }

private:
    int fd_ = -1;
    int64_t size_ = -1;  // -1: no regular file we could open
};

// What the picture LoadPictureFile makes of the layout takes in memory:
// lines padded to 4 bytes, as QImage keeps them, and the colours of a
// palette picture.
int64_t PixelBytes(const BmpLayout& layout) {
    if (KeptIndexed(layout)) return ((int64_t(layout.Width) + 3) & ~int64_t(3)) * layout.Height + 256 * int64_t(sizeof(QRgb));
    const int64_t lineBytes = RowsAsStored(layout) ? layout.RowBytes : 4 * int64_t(layout.Width);
    return lineBytes * layout.Height;
}

}  // namespace

bool LoadPictureFile(const std::string& path, QImage& picture, int64_t mostBytes) {
    if (!NamesPictureFile(path)) return false;
    try {
        const PictureFile file(path);
        BmpLayout layout;
        if (!file.ReadLayout(layout) || PixelBytes(layout) > mostBytes) return false;
        return RowsAsStored(layout) ? file.ReadRowsAsStored(layout, picture) : file.ReadDecoded(layout, picture);
    } catch (const std::bad_alloc&) {
        return false;  // out of memory: read as an unreadable picture
    }
}

namespace {

bool ReadInfo(int folder, const std::string& path, PictureInfo& info) {
    BmpLayout layout;
    try {
        const PictureFile file(folder, path);
        if (!file.ReadLayout(layout)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    info.Width = layout.Width;
    info.Height = layout.Height;
    info.Bytes = PixelBytes(layout);
    // Uncompressed rows and the palette were found in the file, so decoding
    // cannot fail; run lengths are only known once decoded.
    info.Settled = layout.Coding == BmpCoding::Plain;
    return true;
}

}  // namespace

bool ReadPictureInfo(const std::string& path, PictureInfo& info) {
    return NamesPictureFile(path) && ReadInfo(AT_FDCWD, path, info);
}

int OpenFolder(const std::string& path) {
    return ::open(ToUtf8(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void CloseFolder(int folder) {
    if (folder >= 0) ::close(folder);
}

bool ReadPictureInfoIn(int folder, const std::string& name, PictureInfo& info) {
    // A name with a separator, or none, would leave the folder.
    if (folder < 0 || name.empty() || name.find('/') != std::string::npos) return false;
    return ReadInfo(folder, name, info);
}
