#include "platform/lockedfile.h"

#include "platform/random.h"
#include "platform/text1251.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
        const ssize_t written = WriterSystemCalls().Write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;  // nothing written is no progress: a full disk
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Why an operation on a file's folder or name failed, from the system's error.
AtomicFileWriter::Refusal ReasonOf(int error) {
    using Refusal = AtomicFileWriter::Refusal;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return Refusal::ReadOnlyFolder;
    case ENOENT:
    case ENOTDIR: return Refusal::FolderMissing;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Refusal::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return Refusal::BadName;
    case ELOOP: return Refusal::NotAFile;
    default: return Refusal::Failed;
    }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Temporary files are ".zv-" + six letters or digits + ".tmp", the same
// however long the target's name is.
constexpr char kTemporaryPrefix[] = ".zv-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kUniqueLength = 6;  // the XXXXXX mkstemp fills in

bool IsTemporaryName(const std::string& name) {
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (name.size() != prefix + kUniqueLength + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(prefix + kUniqueLength, suffix, kTemporarySuffix) != 0)
        return false;
    for (size_t i = prefix; i < prefix + kUniqueLength; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporary files of saves that were killed midway. A writer
// holds its temporary file locked from before its first byte until the file
// is renamed or removed, so one whose lock can be taken has no writer. The
// name is checked to still be that file while the lock is held, so a file
// that has meanwhile become the saved file itself is never removed.
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& own) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name) || folder + "/" + name == own) continue;
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int fd = openat(folderFd, name.c_str(), O_RDONLY | kFlags);
        if (fd < 0) fd = openat(folderFd, name.c_str(), O_WRONLY | kFlags);  // a file made write-only
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            unlinkat(folderFd, name.c_str(), 0);
        close(fd);
    }
    closedir(listing);
}

ssize_t SystemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SystemSync(int fd) { return ::fsync(fd); }

}  // namespace

FileWriterSystemCalls& WriterSystemCalls() {
    static FileWriterSystemCalls calls{&SystemWrite, &SystemSync};
    return calls;
}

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
        // Removed while still locked, so no sweep ever finds it unlocked.
        if (!temporary_.empty()) unlink(temporary_.c_str());
        close(tempFd_);
        tempFd_ = -1;
    }
    temporary_.clear();
    if (lockFd_ >= 0) {
        close(lockFd_);
        lockFd_ = -1;
    }
}

bool AtomicFileWriter::CreateTemporary() {
    // Between creating a file and locking it, a sweep by another save may
    // take it for abandoned and remove it; then its name is gone and we make
    // another.
    constexpr int kAttempts = 16;
    const std::string folder = FolderOf(target_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = folder + "/" + kTemporaryPrefix + std::string(kUniqueLength, 'X') + kTemporarySuffix;
        const int fd = mkostemps(name.data(), int(sizeof kTemporarySuffix - 1), O_CLOEXEC);
        if (fd < 0) return false;
        struct stat mine {}, named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 && lstat(name.c_str(), &named) == 0 &&
            SameFile(mine, named)) {
            tempFd_ = fd;
            temporary_ = name;
            return true;
        }
        close(fd);  // the sweep that holds it removes it
    }
    return false;
}

void PauseBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(RandomBelow(10))); }

bool AtomicFileWriter::Begin(const std::string& path1251, int attempts, OtherInPlace other) {
    for (int attempt = 1; !TryBegin(path1251, other); ++attempt) {
        // A read-only file, a missing folder and the like stay as they are
        // for every try; only a held file or an odd failure may pass.
        if (attempt >= attempts || (refusal_ != Refusal::Held && refusal_ != Refusal::Failed)) return false;
        PauseBeforeRetry();
    }
    return true;
}

bool AtomicFileWriter::Refuse(Refusal why) {
    Discard();
    refusal_ = why;
    return false;
}

bool AtomicFileWriter::TryBegin(const std::string& path1251, OtherInPlace other) {
    Discard();
    failed_ = false;
    refusal_ = Refusal::None;
    target_ = ToUtf8(path1251);
    if (target_.empty() || target_.back() == '/') return Refuse(Refusal::BadName);
    target_ = FollowLinks(target_);
    if (target_.empty()) return Refuse(Refusal::NotAFile);

    // Lock the file that is there now. Between our open and our lock another
    // copy may have replaced it; then the lock guards nothing and we try again.
    lockFd_ = open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // a FIFO must not block us
    if (lockFd_ >= 0) {
        struct stat locked {}, current {};
        if (fstat(lockFd_, &locked) != 0) return Refuse(Refusal::Failed);
        if (S_ISDIR(locked.st_mode)) return Refuse(Refusal::NotAFile);
        if (!S_ISREG(locked.st_mode)) {
            if (other == OtherInPlace::Refuse) return Refuse(Refusal::NotAFile);
            close(lockFd_);  // no file there to share or to keep
            lockFd_ = -1;
        } else if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0 || stat(target_.c_str(), &current) != 0 ||
                   !SameFile(locked, current)) {
            return Refuse(Refusal::Held);
        } else if ((locked.st_mode & 0222) == 0 || faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
            // The user protected it, and root passes the permission test.
            return Refuse(Refusal::ReadOnlyFile);
        }
    } else if (errno != ENOENT) {
        // The file is there but we may not open it: nothing about its folder.
        return Refuse(errno == EACCES || errno == EPERM ? Refusal::Failed : ReasonOf(errno));
    }

    if (!CreateTemporary()) return Refuse(ReasonOf(errno));
    RemoveAbandonedTemporaries(FolderOf(target_), temporary_);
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

bool AtomicFileWriter::Write(const char* data, size_t size) {
    if (tempFd_ < 0 || failed_) {
        failed_ = true;
    } else if (!WriteAll(tempFd_, data, size)) {
        failed_ = true;
        const int error = errno;
        refusal_ = error == 0 || ReasonOf(error) == Refusal::DiskFull ? Refusal::DiskFull : Refusal::Failed;
    }
    return !failed_;
}

bool AtomicFileWriter::Commit() {
    if (tempFd_ < 0 || failed_) {
        const Refusal why = refusal_ == Refusal::None ? Refusal::Failed : refusal_;
        return Refuse(why);
    }
    if (WriterSystemCalls().Sync(tempFd_) != 0) {
        const int error = errno;
        return Refuse(ReasonOf(error) == Refusal::DiskFull ? Refusal::DiskFull : Refusal::Failed);
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        return Refuse(ReasonOf(error));
    }
    temporary_.clear();  // that name is gone: the file is the target now
    // Make the rename itself durable before anyone is told it happened.
    const int dirFd = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    Discard();  // releases the locks on the new file and on the replaced one
    return true;
}

bool AtomicFileWriter::ReadOld(std::string& bytes) const {
    bytes.clear();
    if (lockFd_ < 0) return true;
    std::string piece(size_t(1) << 16, '\0');
    for (off_t offset = 0;;) {
        const ssize_t got = pread(lockFd_, piece.data(), piece.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(piece, 0, size_t(got));
        offset += got;
    }
}
