#include "platform/executable.h"

#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <unistd.h>

#include <mutex>
#include <optional>

namespace {

std::mutex g_overrideLock;

std::optional<std::string>& Override() {
    static std::optional<std::string> path;
    return path;
}

// The executable's folder held by its stand-in; the file's own name only informs.
std::string HeldPath(const std::string& pathUtf8) {
    const size_t slash = pathUtf8.rfind('/');
    if (slash == std::string::npos) return FromUtf8(pathUtf8);
    return HeldFolderName1251(slash == 0 ? std::string("/") : pathUtf8.substr(0, slash)) + '/' +
           FromUtf8(std::string_view(pathUtf8).substr(slash + 1));
}

std::string LookUpRunningExecutable() {
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without a sign, so a full buffer counts as a failure.
    if (length <= 0 || size_t(length) >= buffer.size()) return {};
    buffer.resize(size_t(length));
    return HeldPath(buffer);
}

}  // namespace

std::string RunningExecutablePath() {
    {
        const std::lock_guard<std::mutex> guard(g_overrideLock);
        if (Override()) return *Override();
    }
    static const std::string path = LookUpRunningExecutable();  // once per run
    return path;
}

void OverrideExecutablePath(const std::string& path1251) {
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    if (path1251.empty())
        Override().reset();
    else
        Override() = path1251;
}

void HoldExecutablePath(const std::string& pathUtf8) {
    const std::string held = HeldPath(pathUtf8);
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    Override() = held;
}
