/*
 * Wraps the system's folder calls for a program that keeps its paths in 1251: paths are turned to
 * UTF-8 on the way in, entry names and the current folder back to 1251 on the way out. WordOf
 * turns a stat result into one attribute word for both ListFolder and AttributesOf.
 */
#include "platform/folders.h"

#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

uint32_t WordOf(const struct stat& info, const std::string& name) {
    if (S_ISDIR(info.st_mode)) return FileAttribute::Directory;
    if (!S_ISREG(info.st_mode)) return FileAttribute::Device;
    uint32_t word = FileAttribute::Archive;
    // Read-only means that nobody has the write bit: 0444 gets the flag, 0644 does not.
    if ((info.st_mode & 0222) == 0) word |= FileAttribute::ReadOnly;
    if (!name.empty() && name[0] == '.') word |= FileAttribute::Hidden;
    return word;
}

}  // namespace

bool SetCurrentFolder(const std::string& folder1251) {
    return chdir(ToUtf8(folder1251).c_str()) == 0;
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? FolderName1251(buffer) : std::string();
}

bool ListFolder(const std::string& folder1251, std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string utf8 = ToUtf8(folder1251.empty() ? std::string("/") : folder1251);
    DIR* dir = opendir(utf8.c_str());
    if (!dir) return false;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string rawName = entry->d_name;
        if (rawName == "." || rawName == "..") continue;
        struct stat info {};
        const std::string name = FromUtf8(rawName);
        // Flag 0 follows links, so a link to a folder is listed as a folder. The raw name is
        // needed here, as its 1251 form may have other bytes.
        if (fstatat(dirFd, entry->d_name, &info, 0) != 0) {
            entries.push_back({name, FileAttribute::Device});  // a dangling link
            continue;
        }
        entries.push_back({name, WordOf(info, name)});
    }
    closedir(dir);
    return true;
}

uint32_t AttributesOf(const std::string& path1251, const std::string& name1251) {
    struct stat info {};
    if (stat(ToUtf8(path1251).c_str(), &info) != 0) return 0;
    return WordOf(info, name1251);
}

bool CreateFolder(const std::string& folder1251) {
    if (folder1251.empty()) return false;
    // The umask narrows 0777. A folder that exists already or lacks its parent gives false.
    return mkdir(ToUtf8(folder1251).c_str(), 0777) == 0;
}
