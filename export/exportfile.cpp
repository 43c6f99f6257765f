/*
 * Gathers small writes into pieces of 1 MiB before passing them to the atomic writer, and keeps
 * the first failure. Begin comes first, then Write as often as needed, then Commit, which passes
 * on the rest before renaming.
 */
#include "export/exportfile.h"

#include <cerrno>
#include <algorithm>

namespace {

constexpr size_t kGatheredBytes = size_t(1) << 20;
// Another copy of the program holds a picture it saves only for a moment.
constexpr int kAttempts = 300;

}  // namespace

bool ExportFile::Fail() {
    if (!failed_) error_ = errno, refusal_ = writer_.LastRefusal();
    failed_ = true;
    return false;
}

bool ExportFile::Begin(const std::string& path1251) {
    // A refusal the writer makes itself may set no errno; clearing it keeps a stale value from
    // being reported as the reason.
    errno = 0;
    if (!writer_.Begin(path1251, kAttempts)) return Fail();
    pending_.reserve(kGatheredBytes);
    return true;
}

bool ExportFile::Pass() {
    if (pending_.empty()) return true;
    errno = 0;
    const bool written = writer_.Write(pending_.data(), pending_.size());
    pending_.clear();
    return written || Fail();
}

bool ExportFile::Write(const void* data, size_t size) {
    if (failed_) return false;
    const char* bytes = static_cast<const char*>(data);
    // A large block skips the copy, but only with nothing pending, or the bytes would go out of
    // order.
    if (pending_.empty() && size >= kGatheredBytes) {
        errno = 0;
        return writer_.Write(bytes, size) || Fail();
    }
    while (size > 0) {
        const size_t room = kGatheredBytes - pending_.size();
        const size_t take = std::min(room, size);
        pending_.insert(pending_.end(), bytes, bytes + take);
        bytes += take, size -= take;
        if (pending_.size() == kGatheredBytes && !Pass()) return false;
    }
    return true;
}

bool ExportFile::Commit() {
    if (failed_ || !Pass()) return false;
    errno = 0;
    return writer_.Commit() || Fail();
}
