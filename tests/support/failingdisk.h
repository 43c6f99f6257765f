#pragma once
// A disk with room for so many more bytes, for the tests of saving onto a
// full one: a write beyond that puts what fits and then fails with ENOSPC,
// as a full file system does. Its flush may fail as well (a disk that reports
// its error only then). The program's own file writer is pointed at it while
// it lives.

#include "platform/lockedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <unistd.h>

class FailingDisk {
public:
    FailingDisk(size_t room, bool flushFails) : saved_(WriterSystemCalls()) {
        room_ = room;
        flushFails_ = flushFails;
        WriterSystemCalls() = {&Write, &Sync};
    }
    ~FailingDisk() { WriterSystemCalls() = saved_; }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    static ssize_t Write(int fd, const void* data, size_t size) {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = ::write(fd, data, std::min(size, room_));
        if (written > 0) room_ -= size_t(written);
        return written;
    }
    static int Sync(int fd) {
        if (!flushFails_) return ::fsync(fd);
        errno = EIO;
        return -1;
    }

    static inline size_t room_ = 0;
    static inline bool flushFails_ = false;
    FileWriterSystemCalls saved_;
};
