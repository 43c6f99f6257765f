// Replacing saves: what sweeping the folder for abandoned temporary files
// costs as the folder fills up, and how long a large picture takes to stream
// through the writer.
#include "picture/bmpfilewriter.h"
#include "lib/textlist.h"
#include "platform/lockedfile.h"
#include "platform/text1251.h"

#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process (user and system), which a loaded machine
// disturbs less than the time on the clock.
double CpuSeconds(const std::function<void()>& work) {
    timespec start {}, end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

void AddFiles(const std::string& folderUtf8, int from, int to) {
    for (int i = from; i < to; ++i) {
        const std::string name = folderUtf8 + "/picture" + std::to_string(i) + ".bmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string map = FromUtf8(folder) + "/map.txt";
    const TextList lines = {"river|10|20", "lake|30|40"};
    constexpr int kSaves = 200;
    // The writer alone (its sweep included) and the whole map save, which
    // also looks the name up whatever its case.
    std::printf("%12s %22s %22s\n", "files there", "writer CPU ms/save", "map save CPU ms/save");
    const std::string text = "river|10|20\r\nlake|30|40\r\n";
    int files = 0;
    for (const int wanted : {0, 1000, 10000, 50000}) {
        AddFiles(folder, files, wanted);
        files = wanted;
        const double writer = CpuSeconds([&] {
            for (int i = 0; i < kSaves; ++i) {
                AtomicFileWriter file;
                if (!file.TryBegin(map) || !file.Write(text.data(), text.size()) || !file.Commit())
                    std::printf("save failed\n");
            }
        });
        const double store = CpuSeconds([&] {
            for (int i = 0; i < kSaves; ++i)
                if (!SaveTextList(lines, map)) std::printf("save failed\n");
        });
        std::printf("%12d %22.3f %22.3f\n", files, writer * 1e3 / kSaves, store * 1e3 / kSaves);
    }

    std::printf("%12s %10s %10s\n", "picture", "MB", "save s");
    for (const int side : {1000, 4000, 8000}) {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const std::string path = FromUtf8(folder) + "/big.bmp";
        bool written = false;
        const double seconds = Seconds([&] { written = WriteBmpFile(picture, path); });
        std::printf("%5d x %-5d %10.1f %10.3f%s\n", side, side, side * side * 3 / 1048576.0, seconds,
                    written ? "" : "  (failed)");
    }
    return 0;
}
