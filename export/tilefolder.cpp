/*
 * Builds a tile pyramid in a hidden sibling folder and swaps it into place by renaming. Begin
 * creates that folder and opens it, MakeFolder and WriteFile fill it through the descriptor, and
 * Commit adds the mark and renames; without a successful Commit the destructor deletes the work.
 * Belongs is the single description of what a pyramid may contain: Foreign uses it to refuse a
 * folder with other content, and RemoveInside uses it to spare such content when an old pyramid is
 * deleted.
 */
#include "export/tilefolder.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks only at the first end characters, so "12.png" with end 2 passes. Accepts one to ten
// digits.
bool AllDigits(const std::string& name, size_t end) {
    if (end == 0 || end > 10) return false;
    for (size_t i = 0; i < end; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// What a pyramid holds at each depth: levels of columns of tiles, the page,
// Leaflet's files and the mark.
enum class Place { Top, Level, Column, Leaflet, LeafletImages };

// Whether an entry belongs where it is found, and the place below it when
// it is a folder.
std::optional<Place> Belongs(Place place, const std::string& name, bool folder) {
    switch (place) {
    case Place::Top:
        // For a file the returned place only means "belongs"; callers descend by it for folders
        // alone.
        if (!folder) return name == kTilesMark || name == "index.html" ? std::optional(Place::Top) : std::nullopt;
        if (name == "leaflet") return Place::Leaflet;
        return AllDigits(name, name.size()) ? std::optional(Place::Level) : std::nullopt;
    case Place::Level: return folder && AllDigits(name, name.size()) ? std::optional(Place::Column) : std::nullopt;
    case Place::Column: {
        const size_t dot = name.rfind('.');
        // The last dot splits the name, so "1.2.png" fails: "1.2" is not all digits.
        if (folder || dot == std::string::npos || !AllDigits(name, dot)) return std::nullopt;
        const std::string extension = name.substr(dot);
        return extension == ".png" || extension == ".jpg" ? std::optional(Place::Column) : std::nullopt;
    }
    case Place::Leaflet:
        if (!folder) return Place::Leaflet;
        return name == "images" ? std::optional(Place::LeafletImages) : std::nullopt;
    case Place::LeafletImages: return folder ? std::nullopt : std::optional(Place::LeafletImages);
    }
    return std::nullopt;
}

// Calls visit(name, is a folder) for each entry of the folder open at fd;
// stops when visit returns false. False when the folder could not be read.
bool ForEachEntry(int fd, const std::function<bool(const std::string&, bool)>& visit) {
    // A fresh open of the same folder has its own read position and is what closedir closes, so
    // the caller's fd stays open and can be listed again.
    const int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return false;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return false;
    }
    bool going = true;
    while (going) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // Links are not followed: a link to a folder is reported as a file, so the walks do not
        // enter it and removal deletes just the link.
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        going = visit(name, S_ISDIR(info.st_mode));
    }
    closedir(dir);
    return true;
}

// The first entry (a path under the folder) that no pyramid holds; empty when none.
std::string Foreign(int fd, Place place, const std::string& prefix) {
    std::string found;
    ForEachEntry(fd, [&](const std::string& name, bool folder) {
        const std::optional<Place> below = Belongs(place, name, folder);
        if (!below) {
            found = prefix + name;
            return false;
        }
        if (!folder) return true;
        const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            // A folder that cannot be opened cannot be checked, so it counts as foreign.
            found = prefix + name;
            return false;
        }
        // The prefix grows on the way down, so a stray file is reported as "3/5/notes.txt"; a
        // non-empty result stops the listing at every depth.
        found = Foreign(inner, *below, prefix + name + "/");
        close(inner);
        return found.empty();
    });
    return found;
}

// Removes what lies in the folder at fd: everything (place none) or only
// what a pyramid holds. False when something stayed.
bool RemoveInside(int fd, std::optional<Place> place) {
    bool whole = true;
    // Names are gathered before anything is deleted, because removing entries during readdir may
    // disturb the listing.
    std::vector<std::pair<std::string, bool>> entries;
    if (!ForEachEntry(fd, [&](const std::string& name, bool folder) {
            entries.emplace_back(name, folder);
            return true;
        }))
        return false;
    for (const auto& [name, folder] : entries) {
        std::optional<Place> below;
        if (place) {
            below = Belongs(*place, name, folder);
            if (!below) {
                // A kept entry makes the result false all the way up, since the folders around it
                // cannot be removed either.
                whole = false;
                continue;
            }
        }
        if (folder) {
            const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // With no place given, none is passed down, so the whole subtree goes without checks.
            if (inner < 0 || !RemoveInside(inner, place ? below : std::nullopt)) whole = false;
            if (inner >= 0) close(inner);
        }
        if (unlinkat(fd, name.c_str(), folder ? AT_REMOVEDIR : 0) != 0) whole = false;
    }
    return whole;
}

bool RemoveFolder(const std::string& path, std::optional<Place> place) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that is already gone counts as removed.
    if (fd < 0) return errno == ENOENT;
    const bool whole = RemoveInside(fd, place);
    close(fd);
    return whole && rmdir(path.c_str()) == 0;
}

bool MarkedOurs(int fd) {
    const int mark = openat(fd, kTilesMark, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (mark < 0) return false;
    char head[64] = {};
    const ssize_t got = read(mark, head, sizeof head - 1);
    close(mark);
    const std::string first(kTilesMarkFirstLine);
    // Only the beginning of the mark is compared, so the text after the first line may differ
    // between pyramids.
    return got >= ssize_t(first.size()) && std::string(head, first.size()) == first;
}

// Where the name's folder is and the name itself.
std::pair<std::string, std::string> Split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The result stays in the same parent folder, so a later rename does not have to cross file
// systems. For "/maps/city" and tag "old" it is "/maps/.city.old-" plus six random characters.
std::string Beside(const std::string& path, const std::string& tag) {
    static std::mt19937_64 random{std::random_device{}()};
    const auto [folder, name] = Split(path);
    const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += letters[random() % 36];
    return (folder == "/" ? "" : folder) + "/." + name + "." + tag + "-" + suffix;
}

}  // namespace

// Checks go from cheap to thorough: kind of entry, readability, emptiness, mark, then the full
// walk. An empty folder needs no mark.
std::optional<std::string> ReplaceRefusal(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode)) return "на этом месте символическая ссылка, а не папка";
    if (!S_ISDIR(info.st_mode)) return "на этом месте файл, а не папка";
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "папку нельзя прочитать";
    bool empty = true;
    // The assignment yields false, which also ends the listing at the first entry.
    ForEachEntry(fd, [&](const std::string&, bool) { return empty = false; });
    std::optional<std::string> refusal;
    if (!empty && !MarkedOurs(fd))
        refusal = "папка уже есть и сделана не этой программой (в ней нет метки " + std::string(kTilesMark) +
                  "); укажите новую папку";
    else if (!empty)
        if (const std::string foreign = Foreign(fd, Place::Top, ""); !foreign.empty())
            refusal = "в папке кроме плиток есть «" + foreign + "»; уберите это или укажите другую папку";
    close(fd);
    return refusal;
}

// write may take fewer bytes than asked, so the loop moves on by what was written: 100 bytes may
// go as 60 and then 40. An existing file is truncated first.
int WriteFileAt(int folder, const std::string& relative, const void* data, size_t size) {
    const int fd = openat(folder, relative.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk to keep 0
            // meaning success.
            const int error = written < 0 ? errno : ENOSPC;
            close(fd);
            return error;
        }
        bytes += written, size -= size_t(written);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return close(fd) == 0 ? 0 : errno;
}

TileFolder::~TileFolder() {
    if (!committed_) RemoveNew();
}

// Keeps the first error, as later ones are often its consequences. Returns false so that callers
// can fail in one statement.
bool TileFolder::Fail(int error) {
    if (error_ == 0) error_ = error;
    return false;
}

// Everything in the new folder was put there for this pyramid, so it is removed without the
// Belongs check. Calling it again does nothing.
void TileFolder::RemoveNew() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!new_.empty()) RemoveFolder(new_, std::nullopt);
    new_.clear();
}

bool TileFolder::Begin(const std::string& path) {
    target_ = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = Beside(path, "zemlevid");
        // The umask applies, so the folder is as readable as any the user makes.
        if (mkdir(candidate.c_str(), 0777) == 0) {
            new_ = candidate;
            break;
        }
        // Only a name clash is worth another random name; other errors would repeat.
        if (errno != EEXIST) return Fail(errno);
    }
    if (new_.empty()) return Fail(EEXIST);
    fd_ = open(new_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        // Saved first, because the clean-up makes system calls that can overwrite errno.
        const int error = errno;
        RemoveNew();
        return Fail(error);
    }
    return true;
}

bool TileFolder::MakeFolder(const std::string& relative) {
    // A folder that already exists is fine, so the same one may be asked for repeatedly.
    if (mkdirat(fd_, relative.c_str(), 0777) != 0 && errno != EEXIST) return Fail(errno);
    return true;
}

bool TileFolder::WriteFile(const std::string& relative, const std::string& bytes) {
    const int error = WriteFileAt(fd_, relative, bytes.data(), bytes.size());
    return error == 0 || Fail(error);
}

// Needs a successful Begin and all tiles written. The mark goes in first, so the folder carries it
// from the moment it appears at the target.
bool TileFolder::Commit(const std::string& markText) {
    if (fd_ < 0) return Fail(EBADF);
    if (!WriteFile(kTilesMark, markText)) return false;
    struct stat info {};
    const bool replacing = lstat(target_.c_str(), &info) == 0;
    if (replacing) {
        // Still empty or ours: it may have changed while the tiles were made.
        if (ReplaceRefusal(target_)) return Fail(EEXIST);
        // The exchange swaps both names in one step, so the target is never absent; afterwards
        // new_ names the old folder.
        if (renameat2(AT_FDCWD, new_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
            // A file system without the exchange: the old one aside first.
            if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
            // Two renames do the same work here, with a short moment when nothing lies at the
            // target.
            const std::string aside = Beside(target_, "old");
            if (rename(target_.c_str(), aside.c_str()) != 0) return Fail(errno);
            if (rename(new_.c_str(), target_.c_str()) != 0) {
                const int error = errno;
                // Moves the old folder back to its name when the new one could not take it.
                rename(aside.c_str(), target_.c_str());
                return Fail(error);
            }
            new_ = aside;
        }
    } else if (renameat2(AT_FDCWD, new_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        // With RENAME_NOREPLACE, something that appeared after the lstat is not overwritten but
        // gives EEXIST.
        return Fail(errno);
    }
    // From here the destructor must not delete anything: the new folder is in place.
    committed_ = true;
    close(fd_);
    fd_ = -1;
    // new_ now holds the old pyramid; only what a pyramid holds goes.
    if (replacing && !RemoveFolder(new_, Place::Top)) leftAside_ = new_;
    new_.clear();
    return true;
}
