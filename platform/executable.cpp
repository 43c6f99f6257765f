#include "platform/executable.h"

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
    return FromUtf8(buffer);
}

void OverrideExecutablePath(const std::string& path1251) {
    if (path1251.empty())
        Override().reset();
    else
        Override() = path1251;
}
