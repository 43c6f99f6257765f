/*
 * Gives positioned reads of one picture file. size_ is set only for a regular file, and the
 * readers test it before touching the descriptor.
 */
#include "export/bmpsource.h"

#include "platform/text1251.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer. The type is
// then checked on the open descriptor, so it describes the very file that is read.
BmpSource::BmpSource(const std::string& realPath)
    : fd_(::open(ToUtf8(realPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat info {};
    if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
}

BmpSource::~BmpSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool BmpSource::ReadLayout(BmpLayout& layout) const {
    if (size_ < 0) return false;
    uint8_t head[kBmpHeadBytes];
    // A file shorter than the header buffer is read only to its end.
    const size_t bytes = size_t(std::min<int64_t>(size_, int64_t(sizeof head)));
    return ReadExactly(head, bytes, 0) && ReadBmpLayout(head, bytes, size_, layout);
}

int64_t BmpSource::ReadSome(void* to, size_t bytes, int64_t offset) const {
    if (size_ < 0) return -1;
    return ReadFileAt(fd_, to, bytes, offset);
}

bool SameLayout(const BmpLayout& a, const BmpLayout& b) {
    return a.Width == b.Width && a.Height == b.Height && a.TopDown == b.TopDown && a.BitCount == b.BitCount &&
           a.Coding == b.Coding && std::equal(a.Masks, a.Masks + 3, b.Masks) && a.PixelOffset == b.PixelOffset &&
           a.RowBytes == b.RowBytes && a.PaletteOffset == b.PaletteOffset && a.PaletteEntries == b.PaletteEntries &&
           a.PaletteEntryBytes == b.PaletteEntryBytes;
}
