// The map as a web tile pyramid with the real executable (`zemlevid
// --tiles`), side by side in one run with the single-picture tools people
// use, each cutting the same map exported to one picture first:
// `vips dzsave --layout google` (libvips-tools) and `gdal2tiles.py -p raster
// --xyz` (gdal-bin). Each is a process of its own: wall time, processor
// time, Mpx/s of the map at 100 %, peak memory (the child's maximum
// resident set). The tiles are compared with ours: the level at 100 %
// pixel for pixel (PNG), the levels below within ±1 of each channel.
//
// The pictures are bench_export's: 256 x 256, 24-bit BMP, 1,000 distinct
// files and hard links to them beyond. The maps:
//   m1000x40     1,000 pictures in 40 columns: 10,240 x 6,400
//   m100000x317  100,000 pictures nearly square: 81,152 x 80,640 (ours
//                only: the others would first need that as one picture
//                of 6.5 gigapixels)
//
//   bench_tiles [FOLDER]          (default: a folder under /tmp, kept for reruns)
//   BENCH_TILES_QUICK=1 bench_tiles   the 1,000-picture map only
// vips and gdal2tiles are the bench's own need: apt-get install libvips-tools gdal-bin.

#include "benchmaps.h"
#include "lib/textlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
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

struct MapShape {
    const char* Name;
    int Count;
    int Columns;
};
const MapShape kSmall{"m1000x40", 1000, 40}, kLarge{"m100000x317", 100000, 317};

double MegaPixels(const MapShape& map) {
    const double width = double(std::min(map.Count, map.Columns) * kSide);
    const double height = double((map.Count + map.Columns - 1) / map.Columns * kSide);
    return width * height / 1e6;
}

void Prepare(const std::string& folder, bool large) {
    MakePictures(ImageFolder(folder), large ? kLargest : kDistinct, ImageFolder(folder));
    for (const MapShape& map : {kSmall, kLarge})
        if (large || map.Count == kSmall.Count)
            SaveTextList(MapLines(map.Count, map.Columns), folder + "/" + map.Name + ".txt");
    CopyProgram(ZEMLEVID_PROGRAM, folder);
}

struct Measure {
    int Status = -1;
    double Seconds = 0;
    double PeakMb = 0;
    double CpuSeconds = 0;
};

Measure Run(const std::vector<std::string>& command, bool showOutput = false) {
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!showOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    Measure measure;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) return measure;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    measure.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The largest of the child and the processes it waited for.
    measure.PeakMb = double(usage.ru_maxrss) / 1024.0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    measure.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return measure;
}

void Report(const char* what, const Measure& m, double megaPixels) {
    std::printf("  %-40s %8.2f s (cpu %7.2f s) %7.1f Mpx/s %6.0f MB   exit %d\n", what, m.Seconds, m.CpuSeconds,
                m.Seconds > 0 ? megaPixels / m.Seconds : 0.0, m.PeakMb, m.Status);
    std::fflush(stdout);
}

void RemoveTree(const std::string& path) { QDir(QString::fromStdString(path)).removeRecursively(); }

// Tiles of one level as z/x/y (ours, gdal2tiles --xyz) or z/y/x (vips' google layout).
QString TilePath(const QString& root, int z, int x, int y, bool rowFirst, const char* extension) {
    return root + QString("/%1/%2/%3.%4").arg(z).arg(rowFirst ? y : x).arg(rowFirst ? x : y).arg(extension);
}

int TopLevel(const QString& root) {
    int top = -1;
    for (const QString& entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int level = entry.toInt(&number);
        if (number) top = std::max(top, level);
    }
    return top;
}

// The map's size at 100 %, from our folder's mark.
QSize MapSize(const QString& ours) {
    QFile mark(ours + "/.zemlevid-tiles");
    if (!mark.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : mark.readAll().split('\n'))
        if (line.startsWith("size: ")) {
            const QList<QByteArray> parts = line.mid(6).split(' ');
            if (parts.size() == 3) return {parts[0].toInt(), parts[2].toInt()};
        }
    return {};
}

// Every tile of ours at every level against the other's at the same place,
// inside the map (the padding's colour is each tool's own): pixels where
// either is not see-through; at the top level exactly, below within `slack`
// of each channel (JPEG: their encoder is not ours, the mean difference is
// told).
void Compare(const std::string& oursPath, const std::string& theirsPath, bool rowFirst, const char* extension, int slack) {
    const QString ours = QString::fromStdString(oursPath), theirs = QString::fromStdString(theirsPath);
    const int top = TopLevel(ours), theirTop = TopLevel(theirs);
    const QSize map = MapSize(ours);
    if (top != theirTop) {
        std::printf("    levels differ: ours 0-%d, theirs 0-%d\n", top, theirTop);
        return;
    }
    for (int z = top; z >= 0; --z) {
        const int width = ((map.width() - 1) >> (top - z)) + 1, height = ((map.height() - 1) >> (top - z)) + 1;
        long long tiles = 0, missing = 0, pixels = 0, off = 0, worst = 0;
        double total = 0;
        for (int x = 0;; ++x) {
            if (!QDir(ours + QString("/%1/%2").arg(z).arg(x)).exists()) break;
            for (int y = 0;; ++y) {
                const QImage a = QImage(TilePath(ours, z, x, y, false, extension)).convertToFormat(QImage::Format_ARGB32);
                if (a.isNull()) break;
                const QImage b = QImage(TilePath(theirs, z, x, y, rowFirst, extension)).convertToFormat(QImage::Format_ARGB32);
                ++tiles;
                if (b.isNull() || b.size() != a.size()) {
                    ++missing;
                    continue;
                }
                for (int row = 0; row < std::min(a.height(), height - y * 256); ++row) {
                    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(row));
                    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(row));
                    for (int col = 0; col < std::min(a.width(), width - x * 256); ++col) {
                        if (qAlpha(p[col]) == 0 && qAlpha(q[col]) == 0) continue;
                        ++pixels;
                        const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                                std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
                        total += d;
                        worst = std::max<long long>(worst, d);
                        if (d > (z == top ? 0 : slack)) ++off;
                    }
                }
            }
        }
        std::printf("    level %2d: %5lld tiles, %lld missing or of another size, %lld of %lld pixels beyond %s, "
                    "largest difference %lld, mean %.3f\n",
                    z, tiles, missing, off, pixels, z == top ? "exact" : "±1", worst, pixels ? total / double(pixels) : 0.0);
        std::fflush(stdout);
    }
}

long long FolderBytes(const std::string& path) {
    long long bytes = 0;
    QDirIterator it(QString::fromStdString(path), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) bytes += QFileInfo(it.next()).size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--compare") {
        Compare(argv[2], argv[3], std::string(argv[4]) == "rows", argv[5], std::atoi(argv[6]));
        return 0;
    }
    const std::string folder = argc > 1 ? argv[1] : "/tmp/zemlevid-bench-tiles";
    const bool quick = std::getenv("BENCH_TILES_QUICK") != nullptr;
    std::printf("Preparing %s ...\n", folder.c_str());
    std::fflush(stdout);
    Prepare(folder, !quick);
    WarmCache(ImageFolder(folder));
    const std::string program = folder + "/zemlevid";
    const std::string out = folder + "/out";
    mkdir(out.c_str(), 0755);
    for (const char* name : {"ours-png", "ours-jpeg", "vips-png", "vips-jpeg", "gdal-png", "ours-large"}) RemoveTree(out + "/" + name);
    const double small = MegaPixels(kSmall);

    std::printf("\n1,000 pictures, 10,240 x 6,400 (%.1f Mpx at 100 %%), on %ld cores:\n", small, sysconf(_SC_NPROCESSORS_ONLN));
    const Measure ourPng = Run({program, "--tiles", kSmall.Name, out + "/ours-png"});
    Report("zemlevid --tiles (PNG)", ourPng, small);
    const Measure ourJpeg = Run({program, "--tiles", kSmall.Name, out + "/ours-jpeg", "--format", "jpeg"});
    Report("zemlevid --tiles --format jpeg (Q 85)", ourJpeg, small);
    std::printf("  folders: PNG %.1f MB, JPEG %.1f MB\n", double(FolderBytes(out + "/ours-png")) / 1e6,
                double(FolderBytes(out + "/ours-jpeg")) / 1e6);

    const std::string whole = out + "/whole.png";
    const Measure exported = Run({program, "--export", kSmall.Name, whole});
    Report("the one picture first: zemlevid --export", exported, small);
    const Measure vipsPng = Run({"vips", "dzsave", whole, out + "/vips-png", "--layout", "google", "--suffix", ".png"});
    Report("vips dzsave --layout google (PNG)", vipsPng, small);
    const Measure vipsJpeg =
        Run({"vips", "dzsave", whole, out + "/vips-jpeg", "--layout", "google", "--suffix", ".jpg[Q=85]"});
    Report("vips dzsave --layout google (JPEG Q 85)", vipsJpeg, small);
    const Measure gdal = Run({"gdal2tiles.py", "-p", "raster", "--xyz", "-r", "average", "-w", "none", "--processes",
                              std::to_string(sysconf(_SC_NPROCESSORS_ONLN)), whole, out + "/gdal-png"});
    Report("gdal2tiles.py -p raster --xyz (PNG)", gdal, small);
    if (gdal.Seconds > 0 && vipsJpeg.Seconds > 0)
        std::printf("  ratios: PNG %.2f x gdal2tiles' speed, %.2f x vips'; JPEG %.2f x vips' speed\n",
                    gdal.Seconds / ourPng.Seconds, vipsPng.Seconds / ourPng.Seconds, vipsJpeg.Seconds / ourJpeg.Seconds);

    std::printf("  tiles against vips (PNG):\n");
    std::fflush(stdout);
    Run({"/proc/self/exe", "--compare", out + "/ours-png", out + "/vips-png", "rows", "png", "1"}, true);
    std::printf("  tiles against gdal2tiles (PNG):\n");
    std::fflush(stdout);
    Run({"/proc/self/exe", "--compare", out + "/ours-png", out + "/gdal-png", "columns", "png", "1"}, true);
    std::printf("  JPEG tiles against vips' (their encoder, not ours: differences told, not judged):\n");
    std::fflush(stdout);
    Run({"/proc/self/exe", "--compare", out + "/ours-jpeg", out + "/vips-jpeg", "rows", "jpg", "255"}, true);
    std::remove(whole.c_str());

    if (!quick) {
        const double large = MegaPixels(kLarge);
        std::printf("\n100,000 pictures, 81,152 x 80,640 (%.0f Mpx at 100 %%):\n", large);
        Report("zemlevid --tiles --format jpeg", Run({program, "--tiles", kLarge.Name, out + "/ours-large", "--format", "jpeg"}),
               large);
        RemoveTree(out + "/ours-large");
        Report("zemlevid --tiles (PNG)", Run({program, "--tiles", kLarge.Name, out + "/ours-large"}), large);
        RemoveTree(out + "/ours-large");
    }
    return 0;
}
