// Exporting whole maps as one picture with the real executable
// (`zemlevid --export`), side by side with ImageMagick's layer merge of the
// same files, each as a process of its own: wall time and peak memory
// (the child's maximum resident set), in one run.
//
// The pictures are bench_openmap's: 256 x 256, 24-bit BMP, 1,000 distinct
// files and hard links to them beyond. The maps:
//   m1000x40     1,000 pictures in 40 columns: 10,240 x 6,400 (within the
//                16,384-pixel sides Debian's ImageMagick policy allows)
//   m1000x100    bench_openmap's 1,000-picture map: 25,600 x 2,560
//   m100000x100  bench_openmap's 100,000-picture map: 25,600 x 256,000
//   m100000x317  100,000 pictures nearly square: 81,152 x 80,640
// Both outputs of m1000x40 at 100 % are compared pixel for pixel.
//
//   bench_export [FOLDER]          (default: a folder under /tmp, kept for reruns)
//   BENCH_EXPORT_QUICK=1 bench_export   the 1,000-picture maps only

#include "benchmaps.h"
#include "lib/textlist.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace benchmaps;

std::string PicturePath(const std::string& folder, int i) { return PictureFile(ImageFolder(folder), i); }

struct MapShape {
    const char* Name;
    int Count;
    int Columns;
};
const MapShape kMaps[] = {{"m1000x40", 1000, 40}, {"m1000x100", 1000, 100}, {"m100000x100", 100000, 100}, {"m100000x317", 100000, 317}};

int X(const MapShape& map, int i) { return i % map.Columns * kSide; }
int Y(const MapShape& map, int i) { return i / map.Columns * kSide; }

// Makes only the pictures that are missing, so reruns start at once.
void Prepare(const std::string& folder) {
    MakePictures(ImageFolder(folder), kLargest, ImageFolder(folder));
    for (const MapShape& map : kMaps) SaveTextList(MapLines(map.Count, map.Columns), folder + "/" + map.Name + ".txt");
    CopyProgram(ZEMLEVID_PROGRAM, folder);
}

struct Measure {
    int Status = -1;
    double Seconds = 0;
    double PeakMb = 0;
    double CpuSeconds = 0;  // user and system: what the run cost, however busy the machine
};

// Runs a program to its end: its wall time and the most memory it held.
Measure Run(const std::vector<std::string>& command, bool showOutput = false) {
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!showOutput) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    Measure measure;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) return measure;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    measure.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    measure.PeakMb = double(usage.ru_maxrss) / 1024.0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    measure.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return measure;
}

long long FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

void Report(const char* what, const Measure& m, const std::string& output) {
    std::printf("  %-44s %8.2f s (cpu %7.2f s) %6.0f MB   exit %d   %lld bytes\n", what, m.Seconds, m.CpuSeconds, m.PeakMb,
                m.Status, FileBytes(output));
    std::fflush(stdout);
}

// Pixel for pixel, transparent pixels alike whatever colour they keep.
std::string Compare(const std::string& ours, const std::string& theirs) {
    QImageReader::setAllocationLimit(0);
    const QImage a = QImage(QString::fromStdString(ours)).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(QString::fromStdString(theirs)).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) return "could not read both pictures";
    if (a.size() != b.size()) return "sizes differ";
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x] && (qAlpha(p[x]) != 0 || qAlpha(q[x]) != 0)) ++differing;
    }
    return differing == 0 ? "identical, pixel for pixel (" + std::to_string(a.width()) + " x " + std::to_string(a.height()) + ")"
                          : std::to_string(differing) + " pixels differ";
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures are compared in a process of their own: a child's peak
    // memory counts its parent's at the time it was started.
    if (argc == 4 && std::string(argv[1]) == "--compare") {
        std::printf("%s\n", Compare(argv[2], argv[3]).c_str());
        return 0;
    }
    const std::string folder = argc > 1 ? argv[1] : "/tmp/zemlevid-bench-export";
    const bool quick = std::getenv("BENCH_EXPORT_QUICK") != nullptr;
    std::printf("Preparing %s ...\n", folder.c_str());
    std::fflush(stdout);
    Prepare(folder);
    WarmCache(ImageFolder(folder));
    const std::string program = folder + "/zemlevid";
    const std::string out = folder + "/out";
    mkdir(out.c_str(), 0755);

    std::printf("\n1,000 pictures, 10,240 x 6,400, at 100 %%:\n");
    std::vector<std::string> merge{"/usr/bin/convert", "-background", "none"};
    for (int i = 0; i < 1000; ++i) {
        char page[32];
        std::snprintf(page, sizeof page, "%+d%+d", X(kMaps[0], i), Y(kMaps[0], i));
        merge.insert(merge.end(), {"-page", page, PicturePath(folder, i)});
    }
    merge.insert(merge.end(), {"-layers", "merge", "+repage", out + "/imagemagick.png"});
    const Measure ours = Run({program, "--export", "m1000x40", out + "/ours.png"});
    Report("zemlevid --export (PNG)", ours, out + "/ours.png");
    const Measure theirs = Run(merge);
    Report("convert ... -layers merge (PNG)", theirs, out + "/imagemagick.png");
    if (theirs.Seconds > 0)
        std::printf("  ratio: time %.2f x, peak memory %.2f x ImageMagick's\n", ours.Seconds / theirs.Seconds,
                    ours.PeakMb / theirs.PeakMb);
    std::printf("  outputs: ");
    std::fflush(stdout);
    Run({"/proc/self/exe", "--compare", out + "/ours.png", out + "/imagemagick.png"}, true);
    Report("zemlevid --export (BMP)", Run({program, "--export", "m1000x40", out + "/ours.bmp"}), out + "/ours.bmp");

    std::printf("\nbench_openmap's 1,000-picture map, 25,600 x 2,560:\n");
    Report("zemlevid --export 100 %", Run({program, "--export", "m1000x100", out + "/wide.png"}), out + "/wide.png");
    Report("zemlevid --export --zoom 25", Run({program, "--export", "m1000x100", out + "/wide25.png", "--zoom", "25"}),
           out + "/wide25.png");

    if (!quick) {
        std::printf("\n100,000 pictures at 25 %%:\n");
        Report("m100000x100 (25,600 x 256,000) -> 6,400 x 64,000",
               Run({program, "--export", "m100000x100", out + "/tall25.png", "--zoom", "25"}), out + "/tall25.png");
        Report("m100000x317 (81,152 x 80,640) -> 20,288 x 20,160",
               Run({program, "--export", "m100000x317", out + "/square25.png", "--zoom", "25"}), out + "/square25.png");
    }
    for (const char* name : {"ours.png", "imagemagick.png", "ours.bmp", "wide.png", "wide25.png", "tall25.png", "square25.png"})
        std::remove((out + "/" + name).c_str());
    return 0;
}
