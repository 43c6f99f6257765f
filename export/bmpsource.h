#pragma once
// A picture file opened for the export: its layout read from the header, its
// bytes fetched where the layout points. Closed when the object goes.

#include "picture/bmpdecoder.h"
#include "picture/bmplayout.h"

#include <string>

class BmpSource final : public BmpBytes {
public:
    // realPath: the file's real path (1251). A FIFO or a device in a
    // picture's place is no picture: it is never waited for.
    explicit BmpSource(const std::string& realPath);
    ~BmpSource() override;
    BmpSource(const BmpSource&) = delete;
    BmpSource& operator=(const BmpSource&) = delete;

    // False for anything but a BMP we read that fits in the file.
    bool ReadLayout(BmpLayout& layout) const;
    int64_t ReadSome(void* to, size_t bytes, int64_t offset) const override;
    bool ReadExactly(void* to, size_t bytes, int64_t offset) const { return ReadSome(to, bytes, offset) == int64_t(bytes); }

private:
    int fd_ = -1;
    int64_t size_ = -1;  // -1: no regular file we could open
};

// Whether two layouts read the same pixels the same way: a picture whose
// file changed under it between two reads is not drawn from the new bytes.
bool SameLayout(const BmpLayout& a, const BmpLayout& b);
