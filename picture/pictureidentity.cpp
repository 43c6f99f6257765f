#include "picture/pictureidentity.h"

#include "platform/text1251.h"

#include <fcntl.h>
#include <sys/stat.h>

size_t PictureIdentityHash::operator()(const PictureIdentity& identity) const noexcept {
    uint64_t hash = 1469598103934665603ull;
    for (const int64_t part : {identity.Device, identity.Inode, identity.Size, identity.ModifiedNs, identity.ChangedNs}) {
        hash ^= uint64_t(part);
        hash *= 1099511628211ull;
        hash ^= hash >> 29;
    }
    return size_t(hash);
}

namespace {

// The identity from what fstatat says of the name in folder (AT_FDCWD: a path).
bool IdentityAt(int folder, const char* name, PictureIdentity& identity, bool* onlyName) {
    struct stat info {};
    // The name itself first: one call for a plain file, a second through a
    // symbolic link.
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool link = S_ISLNK(info.st_mode);
    if (link && ::fstatat(folder, name, &info, 0) != 0) return false;
    if (!S_ISREG(info.st_mode)) return false;
    if (onlyName) *onlyName = !link && info.st_nlink == 1;
    identity.Device = int64_t(info.st_dev);
    identity.Inode = int64_t(info.st_ino);
    identity.Size = int64_t(info.st_size);
    identity.ModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.ChangedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

}  // namespace

bool ReadPictureIdentity(const std::string& path, PictureIdentity& identity, bool* onlyName) {
    return IdentityAt(AT_FDCWD, ToUtf8(path).c_str(), identity, onlyName);
}

bool ReadPictureIdentityIn(int folder, const std::string& name, PictureIdentity& identity, bool* onlyName) {
    // A name with a separator, or none, would leave the folder.
    if (folder < 0 || name.empty() || name.find('/') != std::string::npos) return false;
    return IdentityAt(folder, ToUtf8(name).c_str(), identity, onlyName);
}
