#include "platform/lockedfile.h"

#include "platform/text1251.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: a symbolic link is followed to its target
// (a relative target is taken from the link's folder), so that a save writes
// the file the link points to and keeps the link. A target that does not
// exist yet is where the new file goes. Empty for a loop of links.
std::string FollowLinks(std::string path) {
    constexpr int kMaxLinks = 40;  // as many as the system itself follows
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(size_t(PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) return {};
        target.resize(size_t(length));
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    return {};
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

SharedFileReader::~SharedFileReader() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
}

bool SharedFileReader::Refuse(Refusal why) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    refusal_ = why;
    return false;
}

bool SharedFileReader::TryOpen(const std::string& path1251) {
    if (fd_ >= 0) close(fd_);
    refusal_ = Refusal::None;
    // Not waiting in open: a FIFO or device in the file's place is refused below.
    fd_ = open(ToUtf8(path1251).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        switch (errno) {
        case EACCES:
        case EPERM: return Refuse(Refusal::NoPermission);
        case ENOENT:
        case ENOTDIR: return Refuse(Refusal::Missing);
        case ENXIO:
        case ENODEV:
        case EISDIR: return Refuse(Refusal::NotAFile);
        default: return Refuse(Refusal::Failed);
        }
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0) return Refuse(Refusal::Failed);
    if (!S_ISREG(info.st_mode)) return Refuse(Refusal::NotAFile);
    if (flock(fd_, LOCK_SH | LOCK_NB) != 0)
        return Refuse(errno == EWOULDBLOCK || errno == EINTR ? Refusal::Held : Refusal::Failed);
    return true;
}

long SharedFileReader::Read(char* buffer, size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return long(got);
    }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    if (tempFd_ >= 0) {
        close(tempFd_);
        unlink(temporary_.c_str());
        tempFd_ = -1;
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
        lockFd_ = -1;
    }
}

bool AtomicFileWriter::TryBegin(const std::string& path1251) {
    Discard();
    failed_ = false;
    target_ = ToUtf8(path1251);
    if (target_.empty() || target_.back() == '/') return false;
    target_ = FollowLinks(target_);
    if (target_.empty()) return false;

    // Lock the file that is there now. Between our open and our lock another
    // copy may have replaced it; then the lock guards nothing and we try again.
    lockFd_ = open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block us
    if (lockFd_ >= 0) {
        struct stat locked {}, current {};
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0 || fstat(lockFd_, &locked) != 0 ||
            stat(target_.c_str(), &current) != 0 || locked.st_ino != current.st_ino ||
            locked.st_dev != current.st_dev || !S_ISREG(locked.st_mode)) {
            Discard();
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    temporary_ = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
    tempFd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (tempFd_ < 0) {
        Discard();
        return false;
    }
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    struct stat old {};
    if (lockFd_ >= 0 && fstat(lockFd_, &old) == 0) {
        fchmod(tempFd_, old.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(tempFd_, 0666 & ~mask);
    }
    return true;
}

void AtomicFileWriter::Write(const char* data, size_t size) {
    if (tempFd_ < 0 || failed_) {
        failed_ = true;
        return;
    }
    if (!WriteAll(tempFd_, data, size)) failed_ = true;
}

bool AtomicFileWriter::Commit() {
    if (tempFd_ < 0 || failed_ || fsync(tempFd_) != 0) {
        Discard();
        return false;
    }
    if (close(tempFd_) != 0) {
        tempFd_ = -1;
        unlink(temporary_.c_str());
        Discard();
        return false;
    }
    tempFd_ = -1;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        unlink(temporary_.c_str());
        Discard();
        return false;
    }
    // Make the rename itself durable before anyone is told it happened.
    const int dirFd = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    Discard();  // releases the lock on the replaced file
    return true;
}
