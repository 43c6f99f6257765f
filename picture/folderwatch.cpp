#include "picture/folderwatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Entries written, replaced, made, removed or given new times; the folder
// itself removed or moved.
constexpr uint32_t kWatched = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

bool LocalFileSystem(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    // File systems whose every change passes through this kernel. Anything
    // else (NFS, SMB, FUSE, 9p, …) may change under us unheard.
    switch (uint64_t(info.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
        case 0x3153464A:  // jfs
        case 0x52654973:  // reiserfs
        case 0x794C7630:  // overlayfs
        case 0xCA451A4E:  // bcachefs
        case 0x4D44:      // vfat
        case 0x2011BAB0:  // exfat
        case 0x5346544E:  // ntfs
        case 0x7366746E:  // ntfs3
        case 0x482B:      // hfsplus
        case 0x3434:      // nilfs
            return true;
        default:
            return false;
    }
}

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::Watch(const std::string& folder) {
    if (watches_.count(folder)) return true;
    if (!LocalFileSystem(folder)) return false;
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return false;
        notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    }
    const int watch = ::inotify_add_watch(fd_, folder.c_str(), kWatched);
    if (watch < 0) return false;
    folders_[watch].push_back(folder);
    watches_[folder] = watch;
    return true;
}

void FolderWatch::ReadEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) return;  // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                emit Lost({});
                continue;
            }
            const auto folder = folders_.find(event.wd);
            if (folder == folders_.end()) continue;
            const std::vector<std::string> spellings = folder->second;  // a copy: a handler may watch more
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // Gone or moved away: the names in it no longer lead there.
                if (event.mask & IN_IGNORED) {
                    for (const std::string& spelling : spellings) watches_.erase(spelling);
                    folders_.erase(folder);
                } else {
                    ::inotify_rm_watch(fd_, event.wd);
                }
                for (const std::string& spelling : spellings) emit Lost(spelling);
                continue;
            }
            if (event.len == 0) continue;
            const std::string entry(name, ::strnlen(name, event.len));
            for (const std::string& spelling : spellings) emit Changed(spelling, entry);
        }
    }
}
