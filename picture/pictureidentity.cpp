#include "picture/pictureidentity.h"

#include "platform/text1251.h"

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

bool ReadPictureIdentity(const std::string& path, PictureIdentity& identity, bool* onlyName) {
    const std::string name = ToUtf8(path);
    struct stat info {};
    // The name itself first: one call for a plain file, a second through a
    // symbolic link.
    if (::lstat(name.c_str(), &info) != 0) return false;
    const bool link = S_ISLNK(info.st_mode);
    if (link && ::stat(name.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return false;
    if (onlyName) *onlyName = !link && info.st_nlink == 1;
    identity.Device = int64_t(info.st_dev);
    identity.Inode = int64_t(info.st_ino);
    identity.Size = int64_t(info.st_size);
    identity.ModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.ChangedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}
