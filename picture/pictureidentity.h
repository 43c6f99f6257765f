#pragma once
// Which file a picture path names, and which version of it: the file's
// device and inode (the same file under several paths, hard links, is one
// file), its size, its modification time and its change time (a file written
// anew is another version, also when a copying tool put its modification
// time back: no tool can set the change time). What the reduced pictures
// are kept by.

#include <cstddef>
#include <cstdint>
#include <string>

struct PictureIdentity {
    int64_t Device = 0;
    int64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;  // nanoseconds since the epoch
    int64_t ChangedNs = 0;   // the inode's change time, likewise

    bool operator==(const PictureIdentity&) const = default;
};

struct PictureIdentityHash {
    size_t operator()(const PictureIdentity& identity) const noexcept;
};

// path: a real path as the program keeps it (1251). False when there is no
// regular file there (gone, a folder, a device, no permission to look).
// onlyName, when given: whether path is the file's one name (one link, and
// path itself no symbolic link), so that every change to the file is a
// change in path's folder.
bool ReadPictureIdentity(const std::string& path, PictureIdentity& identity, bool* onlyName = nullptr);
// The same for the file name (1251, no separator) in folder, a handle
// OpenFolder gave (pictureinfoin.h): the path up to the folder is not
// walked again, which counts for thousands of names in one folder.
bool ReadPictureIdentityIn(int folder, const std::string& name, PictureIdentity& identity, bool* onlyName = nullptr);
