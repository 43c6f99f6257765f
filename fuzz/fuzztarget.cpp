/*
 * Gives a run its scratch folder, created on first use, writes inputs out in full, and restores
 * the current folder through a descriptor held open meanwhile.
 */
#include "fuzztarget.h"

#include <QDir>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

std::string FuzzScratchFolder() {
    static const std::string folder = [] {
        // In memory where there is such a folder: the store syncs every save to disk.
        const char* base = std::getenv("TMPDIR");
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : base && *base ? base : "/tmp";
        std::string pattern = folder + "/zemlevid-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        // The handler is a plain function and cannot capture, hence a static; built before the
        // handler is registered, it is destroyed after it runs.
        static const std::string made = pattern;
        std::atexit([] { QDir(QString::fromStdString(made)).removeRecursively(); });
        return pattern;
    }();
    return folder;
}

void FuzzWriteFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    size_t done = 0;
    while (done < bytes.size()) {
        // One write may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(wrote > 0);
        done += size_t(wrote);
    }
    close(fd);
}

KeepCurrentFolder::KeepCurrentFolder() : folder_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

KeepCurrentFolder::~KeepCurrentFolder() {
    // Negative when the constructor could not open the folder.
    if (folder_ < 0) return;
    FUZZ_CHECK(fchdir(folder_) == 0);
    close(folder_);
}
