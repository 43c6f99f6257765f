// Reduced pictures for the whole-map view, side by side in one run:
//   loop     a bare loop on one thread decoding 1,000 pictures (256 x 256,
//            24-bit BMP) with QImage and keeping them all;
//   cold     a ReducedPictures with an empty store asked for every picture
//            at the level a 1024 x 768 view of the whole map asks for, asked
//            again at every Arrived (as the view repaints), until all came;
//   warm     the same with a new ReducedPictures on the store the cold run
//            left (the program's second run).
// For 1,000 pictures and for 100,000 (hard links to the 1,000 files, 100
// to a row as bench_openmap places them), with the time of one repaint's
// asking once all are in memory (by path, and by the paths' keys), and the
// process's peak memory.
//
//   bench_reduced [FOLDER]    (default: a folder under /tmp, kept for reruns)

#include "benchmaps.h"
#include "picture/reducedpictures.h"
#include "lib/paths.h"
#include "platform/text1251.h"

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchmaps;

constexpr int kViewWidth = 1024, kViewHeight = 768;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string CountFolder(const std::string& folder, int count) { return folder + "/n" + std::to_string(count); }

std::string PictureFilePath(const std::string& folder, int count, int i) {
    return CountFolder(folder, count) + "/" + PictureName(i) + ".bmp";
}

// Only what is missing is made: a rerun reuses the files.
void PrepareFolder(const std::string& folder) {
    for (const int count : {kDistinct, 100000})
        MakePictures(ToUtf8(CountFolder(folder, count)), count, ToUtf8(CountFolder(folder, kDistinct)));
}

// The level a view showing the whole map of count pictures asks for: the
// largest k with 2^k <= 1 / zoom.
int WholeMapLevel(int count) {
    const double width = double(std::min(count, kColumns)) * kSide;
    const double height = double((count + kColumns - 1) / kColumns) * kSide;
    const double zoom = std::min(kViewWidth / width, kViewHeight / height);
    return std::max(1, int(std::floor(std::log2(1.0 / zoom))));
}

struct Measure {
    double Seconds = 0;
    double PeakMb = 0;  // the process's peak while it ran
    int64_t Decoded = 0;
    double RepaintMs = 0;     // one repaint's asking with everything in memory, by path
    double RepaintKeyMs = 0;  // the same by the paths' keys
};

double LoopSeconds(const std::string& folder, double& peakMb) {
    ResetOwnPeak();
    std::vector<QImage> pictures;
    pictures.reserve(kDistinct);
    const auto start = Clock::now();
    for (int i = 0; i < kDistinct; ++i)
        pictures.emplace_back(QString::fromStdString(ToUtf8(PictureFilePath(folder, kDistinct, i))));
    const double seconds = Seconds(start);
    peakMb = double(OwnStatusKb("VmHWM:")) / 1024.0;
    for (const QImage& picture : pictures)
        if (picture.isNull()) std::printf("  loop: a picture did not decode!\n");
    return seconds;
}

// Asks for every picture as a repaint does; true when all were in memory.
bool AskAll(ReducedPictures& reduced, const std::vector<std::string>& paths, int level) {
    bool all = true;
    for (const std::string& path : paths) all &= !reduced.Get(path, level).isNull();
    return all;
}

Measure WholeMap(const std::string& folder, const std::string& cache, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(PictureFilePath(folder, count, i));
    const int level = WholeMapLevel(count);
    ResetOwnPeak();
    Measure measure;
    const auto start = Clock::now();
    {
        ReducedPictures reduced(cache);
        bool done = AskAll(reduced, paths, level);
        QObject::connect(&reduced, &ReducedPictures::Arrived, [&] { done = AskAll(reduced, paths, level); });
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        measure.Seconds = Seconds(start);
        measure.Decoded = reduced.FilesDecoded();
        const auto repaint = Clock::now();
        AskAll(reduced, paths, level);
        measure.RepaintMs = Seconds(repaint) * 1000;
        std::vector<ReducedPictures::PathKey> keys;
        for (const std::string& path : paths) keys.push_back(reduced.Key(path));
        const auto byKey = Clock::now();
        bool all = true;
        for (const ReducedPictures::PathKey key : keys) all &= !reduced.Get(key, level).isNull();
        measure.RepaintKeyMs = Seconds(byKey) * 1000;
        if (!all) std::printf("  pictures missing when asked by key!\n");
    }
    // Until the store holds what this run made, as when the program ends.
    QThreadPool::globalInstance()->waitForDone();
    measure.PeakMb = double(OwnStatusKb("VmHWM:")) / 1024.0;
    return measure;
}

void EmptyStore(const std::string& cache) {
    for (const char* suffix : {"", "-wal", "-shm"})
        ::unlink((ToUtf8(cache) + "/reduced.sqlite" + suffix).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string folder = argc > 1 ? FromUtf8(argv[1]) : std::string("/tmp/zemlevid-bench-reduced");
    const std::string cache = folder + "/cache";
    ForceFolders(folder);
    PrepareFolder(folder);
    WarmCache(ToUtf8(CountFolder(folder, kDistinct)));
    if (std::ifstream load("/proc/loadavg"); load) {
        std::string average;
        std::getline(load, average);
        std::printf("load average: %s\n", average.c_str());
    }
    double loopPeak = 0;
    const double loop = LoopSeconds(folder, loopPeak);
    std::printf("loop: 1000 pictures decoded with QImage and kept: %.3f s (peak %.0f MB)\n\n", loop, loopPeak);
    std::printf("%-8s %-6s %6s %9s %9s %9s %11s %11s %9s\n", "pictures", "store", "level", "seconds", "x loop",
                "decoded", "asks ms", "by key ms", "peak MB");
    for (const int count : {kDistinct, 100000}) {
        EmptyStore(cache);
        for (const char* store : {"cold", "warm"}) {
            const Measure m = WholeMap(folder, cache, count);
            std::printf("%-8d %-6s %6d %9.3f %9.2f %9lld %11.1f %11.1f %9.0f\n", count, store, WholeMapLevel(count),
                        m.Seconds, m.Seconds / loop, (long long)m.Decoded, m.RepaintMs, m.RepaintKeyMs, m.PeakMb);
        }
    }
    return 0;
}
