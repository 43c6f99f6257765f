// Replacing saves: what sweeping the folder for abandoned temporary files
// costs as the folder fills up, and how long a large picture takes to stream
// through the writer.
#include "app/bmpfilewriter.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    std::printf("%12s %16s\n", "files there", "ms per map save");
    int files = 0;
    for (const int wanted : {0, 1000, 10000, 50000}) {
        AddFiles(folder, files, wanted);
        files = wanted;
        const double seconds = Seconds([&] {
            for (int i = 0; i < kSaves; ++i)
                if (!SaveTextList(lines, map)) std::printf("save failed\n");
        });
        std::printf("%12d %16.3f\n", files, seconds * 1e3 / kSaves);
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
