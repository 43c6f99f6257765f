#include "export/outputclash.h"

#include "platform/text1251.h"

#include <sys/stat.h>

std::optional<size_t> SameFileAs(const std::string& output, const std::vector<std::string>& files) {
    struct stat target {};
    // Links followed: the file written is the one at the end of them.
    if (stat(ToUtf8(output).c_str(), &target) != 0) return std::nullopt;
    for (size_t i = 0; i < files.size(); ++i) {
        struct stat other {};
        if (files[i].empty() || stat(ToUtf8(files[i]).c_str(), &other) != 0) continue;
        if (other.st_dev == target.st_dev && other.st_ino == target.st_ino) return i;
    }
    return std::nullopt;
}
