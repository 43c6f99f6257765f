// What a picture file far larger than its header says costs the reader: each
// file is 2 GB, sparse (a few KB on disk), with a small BMP header at its
// start or none; then a large picture whose file is just as long as it needs,
// as the cutter reads them. Each read runs in a process of its own, so its
// peak memory is its own.
//
//   bench_hugepicture [FOLDER]    (default: a temp folder, removed afterwards)

#include "picture/picturefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int64_t kFileBytes = int64_t(2) << 30;

void Put16(std::string& bytes, size_t at, uint32_t v) { bytes[at] = char(v), bytes[at + 1] = char(v >> 8); }
void Put32(std::string& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (8 * k));
}

// A 40-byte-header BMP of width x height with its palette, pixels not written.
std::string Header(int width, int height, int bits, uint32_t compression, int paletteEntries) {
    const uint32_t offset = uint32_t(54 + 4 * paletteEntries);
    std::string bytes(offset, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    Put32(bytes, 2, offset);
    Put32(bytes, 10, offset);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, uint32_t(width));
    Put32(bytes, 22, uint32_t(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, uint32_t(bits));
    Put32(bytes, 30, compression);
    for (int i = 0; i < paletteEntries; ++i) bytes[54 + 4 * i] = char(i);
    return bytes;
}

// The header, then zeros (a hole) up to bytes.
bool MakeSparse(const std::string& path, const std::string& header, int64_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool made = ::write(fd, header.data(), header.size()) == ssize_t(header.size()) && ::ftruncate(fd, bytes) == 0;
    ::close(fd);
    return made;
}

struct Figures {
    double Seconds = -1;
    long PeakKb = -1;
    int Status = -1;  // 1 read, 0 refused
};

// Runs read in a child process: its time, its peak memory and its answer.
template <typename Read>
Figures InChild(Read read) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(read() ? 1 : 0);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
    Figures figures;
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.PeakKb = usage.ru_maxrss;
    figures.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

const char* Answer(int status) { return status == 1 ? "read" : status == 0 ? "refused" : "crashed"; }

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir temp;
    const std::string folder = argc > 1 ? argv[1] : temp.path().toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    const struct {
        const char* name;
        std::string header;
        int64_t bytes = kFileBytes;
    } cases[] = {
        {"no header at all (zeros)", ""},
        {"24-bit 64 x 48", Header(64, 48, 24, 0, 0)},
        {"8-bit 64 x 48", Header(64, 48, 8, 0, 256)},
        {"16-bit 64 x 48", Header(64, 48, 16, 0, 0)},
        {"RLE8 64 x 48", Header(64, 48, 8, 1, 256)},
        {"RLE8 4096 x 4096", Header(4096, 4096, 8, 1, 256)},
        {"8-bit 12000 x 9000, no more", Header(12000, 9000, 8, 0, 256), 54 + 1024 + int64_t(12000) * 9000},
        {"16-bit 12000 x 9000, no more", Header(12000, 9000, 16, 0, 0), 54 + int64_t(24000) * 9000},
    };
    const Figures idle = InChild([] { return true; });
    std::printf("X.bmp files; a child that reads nothing peaks at %ld KB\n", idle.PeakKb);
    std::printf("%-28s %-8s %10s %10s   %-8s %10s %10s\n", "file", "reader", "s", "peak KB", "header", "s", "peak KB");
    for (const auto& c : cases) {
        const std::string path = folder + "/X.bmp";
        if (!MakeSparse(path, c.header, c.bytes)) {
            std::printf("%-28s could not be made\n", c.name);
            continue;
        }
        const Figures load = InChild([&] {
            QImage picture;
            return LoadPictureFile(path, picture);
        });
        const Figures probe = InChild([&] {
            PictureInfo info;
            return ReadPictureInfo(path, info);
        });
        std::printf("%-28s %-8s %10.4f %10ld   %-8s %10.4f %10ld\n", c.name, Answer(load.Status), load.Seconds,
                    load.PeakKb, Answer(probe.Status), probe.Seconds, probe.PeakKb);
        std::remove(path.c_str());
    }
    return 0;
}
