/*
 * Resolves a path's folder first, then looks the file name up in that folder's listing. A folder
 * spelled as on disk is taken at once; otherwise its parent is resolved by recursion and the last
 * name sought there without regard to case. Answers are kept as long as the finder lives, failures
 * too, so lookups change shared maps and threads must take turns.
 */
#include "picture/picturefinder.h"

#include "picture/picturepath.h"
#include "platform/folders.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The last component of a path, taken whole: a folder's name keeps its dots.
std::string LastComponent(const std::string& path) {
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start);
}

bool IsExistingFolder(const std::string& folder) {
    return AttributesOf(folder.empty() ? std::string(1, kPathSeparator) : folder, "") == FileAttribute::Directory;
}

}  // namespace

const NoCaseFolder& PictureFinder::Listing(const std::string& realFolder) {
    auto& listing = listings_[realFolder];
    // The reference handed out stays good while the finder lives, as entries are never erased.
    if (!listing) listing = std::make_unique<NoCaseFolder>(realFolder);
    return *listing;
}

std::string PictureFinder::RealFolder(const std::string& folder) {
    const auto cached = realFolders_.find(folder);
    if (cached != realFolders_.end()) return cached->second;
    std::string real;
    // Trailing separators go one per call, "img//" to "img/" to "img"; a lone one is kept.
    if (folder.size() > 1 && IsSeparator(folder.back())) {
        real = RealFolder(folder.substr(0, folder.size() - 1));  // "img/" is "img"
        realFolders_.emplace(folder, real);
        return real;
    }
    // A folder spelled as it is on disk is taken as it is; this also keeps a
    // real folder whose name holds a backslash.
    if (IsExistingFolder(folder)) {
        real = folder.empty() ? std::string(1, kPathSeparator) : folder;
    } else {
        const std::string parent = ExtractFolder(folder);
        const std::string name = LastComponent(folder);
        // A relative folder is never looked for from the root.
        const bool fromRoot = parent.empty() && !folder.empty() && !IsSeparator(folder[0]);
        // A parent equal to the folder would recurse without end.
        if (parent != folder && !name.empty() && !fromRoot) {
            const std::string realParent = RealFolder(parent);
            if (!realParent.empty()) real = Listing(realParent).FindFolder(name);
        }
    }
    realFolders_.emplace(folder, real);
    return real;
}

// Keeps what is on disk and appends the rest: with only "/a/img" there, "/a/IMG/New" gives
// "/a/img/New".
std::string PictureFinder::RealFolderOrAsGiven(const std::string& folder) {
    const std::string real = RealFolder(folder);
    if (!real.empty()) return real;
    const std::string parent = ExtractFolder(folder);
    if (parent == folder || folder.empty()) return folder;
    const std::string base = RealFolderOrAsGiven(parent);
    // The root is dropped before joining, or "/" and "New" would give "//New".
    return (base == std::string(1, kPathSeparator) ? std::string() : base) + kPathSeparator + LastComponent(folder);
}

std::string PictureFinder::Find(const std::string& path) {
    if (!NamesPictureFile(path)) return {};
    const std::string folder = RealFolder(ExtractFolder(path));
    if (folder.empty()) return {};
    return Listing(folder).Find(LastComponent(path));
}

std::string PictureFinder::WritePath(const std::string& path) {
    if (!NamesPictureFile(path)) return path;
    // A file already there wins, so saving "A.bmp" over "a.bmp" leaves no second file.
    const std::string existing = Find(path);
    if (!existing.empty()) return existing;
    const std::string folder = RealFolderOrAsGiven(ExtractFolder(path));
    return (folder == std::string(1, kPathSeparator) ? std::string() : folder) + kPathSeparator + LastComponent(path);
}
