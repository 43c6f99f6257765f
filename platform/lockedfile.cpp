#include "platform/lockedfile.h"

#include "platform/random.h"
#include "platform/text1251.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <random>
#include <string_view>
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

// Named temporary files are ".zemlevid-" + ten letters or digits + ".tmp",
// the same however long the target's name is. The marker is ours alone: a
// sweep removes nothing that does not carry it.
constexpr char kTemporaryPrefix[] = ".zemlevid-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kUniqueLength = 10;

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsTemporaryName(const std::string& name) {
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (name.size() != prefix + kUniqueLength + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(prefix + kUniqueLength, suffix, kTemporarySuffix) != 0)
        return false;
    for (size_t i = prefix; i < prefix + kUniqueLength; ++i)
        if (!IsLetterOrDigit(name[i])) return false;
    return true;
}

std::string NewTemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = kTemporaryPrefix;
    for (size_t i = 0; i < kUniqueLength; ++i) name += kLetters[pick(generator)];
    return name + kTemporarySuffix;
}

// Whether anyone holds a lock on the open file: flock() and the record locks
// of fcntl()/lockf() are separate on Linux, so both are asked. On success the
// flock() stays taken until fd is closed.
bool NoOneElseLocks(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;  // from 0 to the end, however long
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
}

// Whether a save to path may sweep the target's folder: only where the path
// itself lies, not through a link into another folder, nor through "." or
// ".." to a folder the name only reaches around.
bool MaySweep(const std::string& pathUtf8, const std::string& target) {
    if (FolderOf(pathUtf8) != FolderOf(target)) return false;
    size_t start = 0;
    while (start <= pathUtf8.size()) {
        const size_t end = std::min(pathUtf8.find('/', start), pathUtf8.size());
        const std::string_view part = std::string_view(pathUtf8).substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Removes the named temporary files of saves that were killed midway. Only
// what is provably one of ours and abandoned goes: our marker in its name, a
// plain file of ours with no other name, and no lock of anyone on it (a
// writer holds its temporary file locked from before its first byte until
// it is renamed or removed). The name is checked to still be that file while
// the lock is held, so a file that has meanwhile become the saved file
// itself is never removed.
void RemoveAbandonedTemporaries(int folderFd, const std::string& own) {
    const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* listing = fdopendir(listFd);
    if (listing == nullptr) {
        close(listFd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name) || name == own) continue;
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int fd = openat(folderFd, name.c_str(), O_RDONLY | kFlags);
        if (fd < 0) fd = openat(folderFd, name.c_str(), O_WRONLY | kFlags);  // a file made write-only
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && held.st_nlink == 1 &&
            NoOneElseLocks(fd) && fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            unlinkat(folderFd, name.c_str(), 0);
        close(fd);
    }
    closedir(listing);
}

std::atomic<bool> g_unnamedAllowed{true};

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

void AllowUnnamedTemporaries(bool allowed) { g_unnamedAllowed.store(allowed); }

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    if (tempFd_ >= 0) {
        // Removed while still locked, so no sweep ever finds it unlocked.
        if (!temporary_.empty()) unlinkat(folderFd_, temporary_.c_str(), 0);
        close(tempFd_);
        tempFd_ = -1;
    }
    temporary_.clear();
    if (folderFd_ >= 0) {
        close(folderFd_);
        folderFd_ = -1;
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
        lockFd_ = -1;
    }
}

bool AtomicFileWriter::CreateTemporary() {
    // The folder is held from here to the rename, so the new file lands
    // beside the old one even if the folder is renamed meanwhile.
    folderFd_ = open(FolderOf(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return false;
    // Modes are given to the system, which applies the umask itself: reading
    // the umask means setting it, which no thread may do while others create
    // files. A file that replaces another gets the old one's mode after.
    if (g_unnamedAllowed.load()) {
        // A file without a name: a save killed at any moment leaves nothing
        // behind, and nothing of another program is ever mistaken for ours.
        tempFd_ = openat(folderFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (tempFd_ >= 0) {
            // Locked before it ever gets a name (see Commit).
            if (flock(tempFd_, LOCK_EX | LOCK_NB) == 0) return true;
            close(tempFd_);
            tempFd_ = -1;
            return false;
        }
        // Only a file system that has no such files is worth the named way.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    // Between creating a file and locking it, a sweep by another save may
    // take it for abandoned and remove it; then its name is gone and we make
    // another.
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = NewTemporaryName();
        const int fd = openat(folderFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        struct stat mine {}, named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
            fstatat(folderFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named)) {
            tempFd_ = fd;
            temporary_ = name;
            return true;
        }
        close(fd);  // the sweep that holds it removes it
    }
    return false;
}

bool AtomicFileWriter::NameTemporary() {
    if (!temporary_.empty()) return true;
    // A file without a name cannot be renamed over the target: it is linked
    // to a name of ours first. It stays locked, so no sweep takes it while
    // it carries that name.
    const std::string self = "/proc/self/fd/" + std::to_string(tempFd_);
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = NewTemporaryName();
        if (linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(tempFd_, "", folderFd_, name.c_str(), AT_EMPTY_PATH) == 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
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
    const std::string path = ToUtf8(path1251);
    if (path.empty() || path.back() == '/') return Refuse(Refusal::BadName);
    target_ = FollowLinks(path);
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

    if (!CreateTemporary()) {
        const int error = errno;
        // A folder held open after it was removed still opens, but refuses
        // new files as if they were not permitted: it is gone, not locked.
        struct stat folder {};
        if (folderFd_ >= 0 && fstat(folderFd_, &folder) == 0 && folder.st_nlink == 0)
            return Refuse(Refusal::FolderMissing);
        return Refuse(ReasonOf(error));
    }
    if (MaySweep(path, target_)) RemoveAbandonedTemporaries(folderFd_, temporary_);
    // The new file keeps the old one's permissions.
    struct stat old {};
    if (lockFd_ >= 0 && fstat(lockFd_, &old) == 0) fchmod(tempFd_, old.st_mode & 07777);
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
    const size_t slash = target_.rfind('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (!NameTemporary() || renameat(folderFd_, temporary_.c_str(), folderFd_, name.c_str()) != 0) {
        const int error = errno;
        return Refuse(ReasonOf(error));
    }
    temporary_.clear();  // that name is gone: the file is the target now
    // Make the rename itself durable before anyone is told it happened.
    const int dirFd = openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
