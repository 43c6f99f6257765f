#include "app/picturefile.h"

#include "app/picturepath.h"
#include "platform/text1251.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest picture we agree to decode, in pixels: beyond any real map or
// cutter source, well within memory.
constexpr int64_t kMaxPixels = int64_t(1) << 30;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

// Reads the file, or its first limit bytes; size gets the whole file's size.
bool ReadFile(const std::string& path, QByteArray& bytes, int64_t& size, int64_t limit = INT64_MAX) {
    // O_NONBLOCK: a FIFO in a picture's place must not hang the opening.
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 26;
    if (ok) {
        size = info.st_size;
        bytes.resize(qsizetype(std::min<int64_t>(size, limit)));
        qsizetype done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) ok = false;
            else done += got;
        }
    }
    ::close(fd);
    return ok;
}

struct BmpHeader {
    uint32_t PixelOffset = 0;
    uint32_t InfoSize = 0;
    int64_t Width = 0;
    int64_t Height = 0;  // negative: rows stored top-down
    uint16_t Planes = 1;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
};

// bytes: the file's first bytes (at least the header, when the file has it);
// size: the whole file's size.
bool ReadHeader(const QByteArray& bytes, int64_t size, BmpHeader& header) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.size() < 26 || p[0] != 'B' || p[1] != 'M') return false;
    header.PixelOffset = U32(p + 10);
    header.InfoSize = U32(p + 14);
    if (header.InfoSize == 12) {  // the old OS/2 header
        header.Width = U16(p + 18);
        header.Height = U16(p + 20);
        header.Planes = U16(p + 22);
        header.BitCount = U16(p + 24);
    } else {
        if (header.InfoSize < 40 || bytes.size() < 14 + 40) return false;
        header.Width = S32(p + 18);
        header.Height = S32(p + 22);
        header.Planes = U16(p + 26);
        header.BitCount = U16(p + 28);
        header.Compression = U32(p + 30);
    }
    const int64_t height = header.Height < 0 ? -header.Height : header.Height;
    if (header.Width <= 0 || height <= 0 || header.Width * height > kMaxPixels) return false;
    if (header.PixelOffset >= uint64_t(size)) return false;
    // Uncompressed rows must all be in the file; a compressed picture gets at
    // most 256 pixels for each byte it has, far more than its codes can give.
    const int64_t rowBytes = ((header.Width * header.BitCount + 31) / 32) * 4;
    const int64_t available = size - header.PixelOffset;
    const bool compressed = header.Compression == 1 || header.Compression == 2;
    if (compressed ? header.Width * height > available * 256 : rowBytes * height > available) return false;
    return true;
}

// A plain 24-bit picture: rows copied as they are, only their order turned.
bool ReadPlain24(const QByteArray& bytes, const BmpHeader& header, QImage& picture) {
    const int width = int(header.Width);
    const bool bottomUp = header.Height > 0;
    const int height = int(bottomUp ? header.Height : -header.Height);
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull()) return false;  // no memory for it
    const size_t rowBytes = size_t(((int64_t(width) * 24 + 31) / 32) * 4);
    const size_t used = size_t(width) * 3;
    const char* rows = bytes.constData() + header.PixelOffset;
    for (int y = 0; y < height; ++y) {
        const int from = bottomUp ? height - 1 - y : y;
        std::memcpy(image.scanLine(y), rows + size_t(from) * rowBytes, used);
    }
    picture = std::move(image);
    return true;
}

}  // namespace

bool LoadPictureFile(const std::string& path, QImage& picture) {
    if (!NamesPictureFile(path)) return false;
    QByteArray bytes;
    int64_t size = 0;
    if (!ReadFile(path, bytes, size)) return false;
    BmpHeader header;
    if (!ReadHeader(bytes, size, header)) return false;
    if (header.InfoSize >= 40 && header.Planes == 1 && header.BitCount == 24 && header.Compression == 0)
        return ReadPlain24(bytes, header, picture);
    // Palettes, 16 and 32 bits, bit fields, run lengths: Qt's reader, from
    // the bytes already checked, never from the path.
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull()) return false;
    picture = std::move(image);
    return true;
}

bool ReadPictureInfo(const std::string& path, PictureInfo& info) {
    if (!NamesPictureFile(path)) return false;
    QByteArray bytes;
    int64_t size = 0;
    if (!ReadFile(path, bytes, size, 14 + 40)) return false;
    BmpHeader header;
    if (!ReadHeader(bytes, size, header)) return false;
    info.Width = int(header.Width);
    info.Height = int(header.Height < 0 ? -header.Height : header.Height);
    // Only the plain 24-bit kind is read here from the header alone; Qt's
    // reader may still refuse the others.
    info.Settled = header.InfoSize >= 40 && header.Planes == 1 && header.BitCount == 24 && header.Compression == 0;
    return true;
}
