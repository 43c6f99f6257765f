#include "platform/executable.h"

#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <unistd.h>

#include <optional>

namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> path;
    return path;
}
}  // namespace

std::string RunningExecutablePath() {
    if (Override()) return *Override();
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return {};
    buffer.resize(size_t(length));
    // The folder is what every path is built on: it must stay reachable
    // whatever letters its name holds. The file's own name only informs.
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) return FromUtf8(buffer);
    return FolderName1251(buffer.substr(0, slash)) + '/' + FromUtf8(std::string_view(buffer).substr(slash + 1));
}

void OverrideExecutablePath(const std::string& path1251) {
    if (path1251.empty())
        Override().reset();
    else
        Override() = path1251;
}
