// Aligning maps cut from real pictures Debian ships: NASA's Blue Marble
// (xplanet-images, the demo's picture) and a photograph (mate-backgrounds'
// elephants), each tiled mirrored as large as a map needs. Pieces of 256²,
// 512² and 1024², overlapping by 3-10 % or edge to edge, each rescanned
// (brightness changed by up to ±5 %, grain and row streaks as a scanner
// adds) and written as a map holds them (img/<name>.bmp, 24-bit); every
// piece but the middle one dropped up to ±40 px off its place, then the
// whole map aligned with that one held. Told side by side:
//   accuracy  pieces exactly at their true place, and any left farther
//             from it than they were dropped; how many stayed, and how
//             many were placed by the map's grid (nothing to go by in
//             their pixels);
//   presses   the step-button presses (1, 10, 100, 1000) a person needs
//             to bring every piece home by hand, against one command;
//   one pair  one 512² pair measured (overlap and seam), beside FFTW's
//             phase correlation of two 512² pictures alone;
//   1,000     a map of 1,000 pieces of 512² aligned by the real executable
//             as a person runs it (`zemlevid --align thousand` in a program
//             folder of its own): the process's wall time and peak memory
//             (its maximum resident set from wait4), each run beside the
//             machine's load and, in the same run, `cat img/*.bmp` (every
//             picture of the map read once, whole) measured the same way;
//             then the same map aligned in this process.
//
//   bench_align [FOLDER]    (default: a folder under /tmp, made afresh)
//   BENCH_ALIGN_ONLY=thousand|table|pair   one part only
//   BENCH_ALIGN_ROUNDS=N    launched runs of the 1,000 (default 3; 0: only
//                           the run in this process)
//   BENCH_ALIGN_SOURCE=bluemarble|elephants   that picture only: the
//                           table's maps and the 1,000 cut from it (else
//                           the 1,000 from the elephants if installed)
//   BENCH_ALIGN_TELL=1      each piece not at its true place told, with why

#include "benchmaps.h"
#include "align/alignment.h"
#include "align/pairmeasure.h"
#include "align/phasecorrelation.h"
#include "picture/bmpfilewriter.h"

#include "align/neighbourpairs.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// User and system time of all the process's threads.
double CpuSeconds() {
    rusage used {};
    getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
}

struct Source {
    const char* Name;
    const char* Key;  // as BENCH_ALIGN_SOURCE names it
    const char* Path;
    const char* Package;
};

const Source kSources[] = {
    {"Blue Marble", "bluemarble", "/usr/share/xplanet/images/earth.jpg", "xplanet-images"},
    {"elephants", "elephants", "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg", "mate-backgrounds"},
};

// Whether the source is among those asked for (all when none is named).
bool Chosen(const Source& s) {
    const char* only = std::getenv("BENCH_ALIGN_SOURCE");
    return !only || std::strcmp(only, s.Key) == 0;
}

// The picture repeated mirrored in both directions: any size, no seam.
QRgb Mirrored(const QImage& source, int64_t x, int64_t y) {
    auto fold = [](int64_t v, int64_t n) {
        v %= 2 * n;
        if (v < 0) v += 2 * n;
        return int(v < n ? v : 2 * n - 1 - v);
    };
    return source.pixel(fold(x, source.width()), fold(y, source.height()));
}

// A piece of the mirrored source as a scanner gives it back.
QImage Scanned(const QImage& source, int64_t x0, int64_t y0, int side, std::mt19937& random) {
    std::uniform_real_distribution<double> gain(0.95, 1.05);
    std::normal_distribution<double> grain(0.0, 2.0), streak(0.0, 1.0);
    const double g = gain(random);
    QImage piece(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        const double row = streak(random);
        uchar* line = piece.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const QRgb p = Mirrored(source, x0 + x, y0 + y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int k = 0; k < 3; ++k)
                line[3 * x + k] = uchar(std::clamp(std::lround(c[k] * g + row + grain(random)), 0L, 255L));
        }
    }
    return piece;
}

struct Map {
    std::vector<AlignPiece> Pieces;
    std::vector<QPoint> Home;
    int Held = 0;  // the piece left at its place and held there
};

// columns x rows pieces of side, step apart, written under folder/img.
Map MakeMap(const QImage& source, const std::string& folder, int side, int step, int columns, int rows,
            unsigned seed) {
    QDir().mkpath(QString::fromStdString(folder + "/img"));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> drop(-40, 40);
    Map map;
    // The piece in the middle stays at its place, as a person starts from
    // one piece put where it belongs.
    map.Held = rows / 2 * columns + columns / 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QPoint home(c * step, r * step);
            const std::string path = folder + "/img/piece-" + std::to_string(r) + "-" + std::to_string(c) + ".bmp";
            if (!WriteBmpFile(Scanned(source, home.x(), home.y(), side, random), path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                std::exit(1);
            }
            const QPoint at = int(map.Pieces.size()) == map.Held ? home : home + QPoint(drop(random), drop(random));
            map.Pieces.push_back({path, at.x(), at.y()});
            map.Home.push_back(home);
        }
    return map;
}

int Digits(int v) {
    int sum = 0;
    for (v = std::abs(v); v > 0; v /= 10) sum += v % 10;
    return sum;
}

struct Score {
    int Pieces = 0, Exact = 0, Worse = 0, Stayed = 0, Presses = 0;
    int OnGrid = 0;  // placed by the map's grid, with nothing in their pixels to go by
    double Seconds = 0;
};

Score Align(const Map& map) {
    Score score;
    AlignOptions options;
    options.Fixed = map.Held;
    const auto start = Clock::now();
    const AlignResult result = AlignMap(map.Pieces, options);
    score.Seconds = Seconds(start);
    for (size_t i = 0; i < map.Pieces.size(); ++i) {
        if (int(i) == map.Held) continue;
        const AlignPiece& dropped = map.Pieces[i];
        const AlignedPiece& aligned = result.Pieces[i];
        const QPoint home = map.Home[i];
        ++score.Pieces;
        score.Presses += Digits(home.x() - dropped.X) + Digits(home.y() - dropped.Y);
        if (aligned.X == home.x() && aligned.Y == home.y()) ++score.Exact;
        if (!aligned.Moved) ++score.Stayed;
        if (aligned.Reason == AlignReason::OnGrid) ++score.OnGrid;
        if (std::getenv("BENCH_ALIGN_TELL") && (aligned.X != home.x() || aligned.Y != home.y()))
            std::printf("    piece %zu (home %d, %d; dropped %d, %d) at %d, %d: %s\n", i, home.x(), home.y(), dropped.X,
                        dropped.Y, aligned.X, aligned.Y, DescribeReason(aligned.Reason).c_str());
        const int before = std::max(std::abs(dropped.X - home.x()), std::abs(dropped.Y - home.y()));
        const int after = std::max(std::abs(aligned.X - home.x()), std::abs(aligned.Y - home.y()));
        if (after > before) ++score.Worse;
    }
    return score;
}

void AccuracyTable(const std::string& folder) {
    std::printf("%-12s %6s %-8s %7s %7s %7s %6s %6s %6s %8s %8s\n", "source", "side", "layout", "pieces", "exact",
                "exact%", "worse", "stayed", "grid", "presses", "seconds");
    Score total;
    unsigned seed = 1;
    for (const Source& s : kSources) {
        if (!Chosen(s)) continue;
        QImage source(s.Path);
        if (source.isNull()) {
            std::printf("%-12s (missing %s: apt-get install %s)\n", s.Name, s.Path, s.Package);
            continue;
        }
        source = source.convertToFormat(QImage::Format_RGB32);
        for (int side : {256, 512, 1024}) {
            const int columns = side == 1024 ? 4 : side == 512 ? 6 : 8;
            const int rows = side == 1024 ? 3 : side == 512 ? 4 : 6;
            for (bool overlap : {true, false}) {
                std::mt19937 pick(seed);
                const double share = overlap ? std::uniform_real_distribution<double>(0.03, 0.10)(pick) : 0.0;
                const int step = side - int(std::lround(side * share));
                const std::string mapFolder = folder + "/map" + std::to_string(seed);
                const Map map = MakeMap(source, mapFolder, side, step, columns, rows, seed++);
                const Score score = Align(map);
                char layout[16];
                std::snprintf(layout, sizeof layout, overlap ? "%d%%" : "edges", int(std::lround(share * 100)));
                std::printf("%-12s %6d %-8s %7d %7d %6.1f%% %6d %6d %6d %8d %8.2f\n", s.Name, side, layout,
                            score.Pieces, score.Exact, 100.0 * score.Exact / score.Pieces, score.Worse, score.Stayed,
                            score.OnGrid, score.Presses, score.Seconds);
                std::fflush(stdout);
                total.Pieces += score.Pieces, total.Exact += score.Exact, total.Worse += score.Worse;
                total.Stayed += score.Stayed, total.Presses += score.Presses, total.OnGrid += score.OnGrid;
                QDir(QString::fromStdString(mapFolder)).removeRecursively();
            }
        }
    }
    std::printf("all: %d of %d pieces exactly home (%.1f %%), %d worse than dropped, %d stayed, %d placed by the "
                "map's grid; %d step-button presses by hand against one command\n",
                total.Exact, total.Pieces, 100.0 * total.Exact / std::max(1, total.Pieces), total.Worse, total.Stayed,
                total.OnGrid, total.Presses);
}

GreyImage GreyOf(const QImage& picture) {
    GreyImage grey;
    grey.Area = Box::At({}, picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) grey.Pixels.push_back(float(qGray(picture.pixel(x, y))));
    return grey;
}

void PairTimes(const std::string& folder) {
    QImage source(kSources[0].Path);
    if (source.isNull()) return;
    source = source.convertToFormat(QImage::Format_RGB32);
    std::mt19937 random(5);
    QDir dir(QString::fromStdString(folder));
    QDir().mkpath(dir.path());
    // Over Europe and Africa: land on both sides.
    const int x0 = 900, y0 = 150;
    auto write = [&](const char* name, int x, int y) {
        const std::string path = folder + "/" + name + ".bmp";
        WriteBmpFile(Scanned(source, x, y, 512, random), path);
        return path;
    };
    const std::string a = write("a", x0, y0), b = write("b", x0 + 512 - 30, y0), c = write("c", x0, y0 + 512);
    const PairRules rules;
    const PairPiece pa{a, {0, 0}, 512, 512};
    const PairPiece overlapping{b, {482 + 17, -23}, 512, 512}, below{c, {-31, 512 + 12}, 512, 512};
    constexpr int kRounds = 40;
    for (const auto& [name, piece] : {std::pair{"overlap (30 px)", overlapping}, std::pair{"edge to edge", below}}) {
        PairMeasure m = MeasurePair(pa, piece, rules);  // plans made, files cached
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) m = MeasurePair(pa, piece, rules);
        std::printf("one 512² pair, %-16s %6.1f ms  (found %lld, %lld, confidence %.3f, radius %d)\n", name,
                    1000 * Seconds(start) / kRounds, (long long)m.Shift.X, (long long)m.Shift.Y, m.Confidence,
                    rules.Radius);
    }
    const GreyImage ga = GreyOf(source.copy(x0, y0, 512, 512)), gb = GreyOf(source.copy(x0 + 7, y0 + 3, 512, 512));
    PhaseCorrelate(ga, gb, 1);
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) PhaseCorrelate(ga, gb, 1);
    std::printf("FFTW's phase correlation alone, two 512² pictures: %.1f ms\n", 1000 * Seconds(start) / kRounds);
    dir.removeRecursively();
}

// A command run to its end as a process of its own: wall time, processor
// time and the most memory it held (its maximum resident set, from wait4).
struct Measured {
    int Status = -1;
    double Seconds = 0, CpuSeconds = 0, PeakMb = 0;
};

Measured RunMeasured(const std::vector<std::string>& command, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Measured m;
    const auto start = Clock::now();
    pid_t child = 0;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return m;
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    m.Seconds = Seconds(start);
    m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.PeakMb = double(usage.ru_maxrss) / 1024.0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    m.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return m;
}

// The child's peak memory counts the memory of the process that started it
// (its address space is the starter's until the program is loaded), so the
// runs are started from a small process of their own: this program again,
// as `bench_align --measure FOLDER COMMAND...`, printing the figures.
int MeasureMode(int argc, char** argv) {
    std::vector<std::string> command(argv + 3, argv + argc);
    const Measured m = RunMeasured(command, argv[2]);
    std::printf("%d %.3f %.3f %.1f\n", m.Status, m.Seconds, m.CpuSeconds, m.PeakMb);
    return 0;
}

Measured MeasureAside(const std::string& self, const std::string& folder, const std::vector<std::string>& command) {
    std::string line = "'" + self + "' --measure '" + folder + "'";
    for (const std::string& word : command) line += " '" + word + "'";
    Measured m;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        if (std::fscanf(pipe, "%d %lf %lf %lf", &m.Status, &m.Seconds, &m.CpuSeconds, &m.PeakMb) != 4) m.Status = -1;
        pclose(pipe);
    }
    return m;
}

std::string Load() {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0;
    file >> one >> five;
    char text[48];
    std::snprintf(text, sizeof text, "load %.1f/%.1f", one, five);
    return text;
}

std::string PieceName(int r, int c) { return "piece-" + std::to_string(r) + "-" + std::to_string(c); }

// The map file as the program keeps it: "name|x|y" lines, CR LF.
void WriteMapFile(const std::string& path, const Map& map, int columns) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < map.Pieces.size(); ++i)
        file << PieceName(int(i) / columns, int(i) % columns) << '|' << map.Pieces[i].X << '|' << map.Pieces[i].Y
             << "\r\n";
}

// How many pieces the map file puts exactly home, and how many farther
// from it than they were dropped.
void CountHome(const std::string& path, const Map& map, int& exact, int& worse) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    exact = worse = 0;
    for (size_t i = 0; i < map.Pieces.size() && std::getline(file, line); ++i) {
        if (int(i) == map.Held) continue;
        std::istringstream fields(line.substr(line.find('|') + 1));
        long long x = 0, y = 0;
        char bar = 0;
        fields >> x >> bar >> y;
        const QPoint home = map.Home[i];
        if (x == home.x() && y == home.y()) ++exact;
        const long long before = std::max(std::abs(map.Pieces[i].X - home.x()), std::abs(map.Pieces[i].Y - home.y()));
        const long long after = std::max(std::llabs(x - home.x()), std::llabs(y - home.y()));
        if (after > before) ++worse;
    }
}

void Thousand(const std::string& folder, const std::string& self) {
    // The elephants unless another picture is asked for; Blue Marble where
    // they are missing.
    QImage source;
    const char* from = "";
    for (const Source* s : {&kSources[1], &kSources[0]})
        if (source.isNull() && Chosen(*s)) source = QImage(s->Path), from = s->Name;
    if (source.isNull()) return;
    source = source.convertToFormat(QImage::Format_RGB32);
    const std::string mapFolder = folder + "/thousand";
    constexpr int kColumns = 40, kRows = 25, kSide = 512, kStep = 512 - 26;
    const auto making = Clock::now();
    const Map map = MakeMap(source, mapFolder, kSide, kStep, kColumns, kRows, 77);
    source = QImage();  // not the alignment's memory
    // The pieces lie in img/ beside the map, named as the map file names them.
    benchmaps::CopyProgram(ZEMLEVID_PROGRAM, mapFolder);
    std::printf("1,000 pieces of 512² (5 %% overlap, %s) written in %.1f s\n", from, Seconds(making));

    std::vector<Box> boxes;
    for (const AlignPiece& p : map.Pieces) boxes.push_back(Box::At({p.X, p.Y}, kSide, kSide));
    const size_t pairs = NeighbourPairs(boxes, AlignOptions {}.Radius + 1).size();
    const std::string mapFile = mapFolder + "/thousand.txt";
    const std::string held = PieceName(map.Held / kColumns, map.Held % kColumns);
    const char* roundsText = std::getenv("BENCH_ALIGN_ROUNDS");
    const int rounds = std::max(0, roundsText ? std::atoi(roundsText) : 3);
    std::printf("launched: zemlevid --align thousand --fixed %s (%zu pairs of neighbours), "
                "beside cat img/*.bmp (every picture read once, %.0f MB)\n",
                held.c_str(), pairs, 1000.0 * kSide * kSide * 3 / 1048576.0);
    for (int round = 0; round < rounds; ++round) {
        WriteMapFile(mapFile, map, kColumns);
        const std::string loadBefore = Load();
        const Measured cat = MeasureAside(self, mapFolder, {"/bin/sh", "-c", "cat img/*.bmp > /dev/null"});
        const Measured align = MeasureAside(self, mapFolder, {mapFolder + "/zemlevid", "--align", "thousand", "--fixed", held});
        int exact = 0, worse = 0;
        CountHome(mapFile, map, exact, worse);
        std::printf("  run %d (%s): zemlevid --align %6.1f s wall, %5.1f s cpu, peak %4.0f MB, exit %d, "
                    "%d of %d home, %d worse | cat %5.2f s, peak %3.0f MB | ratio %.0f×\n",
                    round + 1, loadBefore.c_str(), align.Seconds, align.CpuSeconds, align.PeakMb, align.Status, exact,
                    int(map.Pieces.size()) - 1, worse, cat.Seconds, cat.PeakMb,
                    align.Seconds / std::max(cat.Seconds, 1e-3));
        std::fflush(stdout);
    }

    const double beforeMb = double(benchmaps::OwnStatusKb("VmRSS:")) / 1024.0;
    benchmaps::ResetOwnPeak();
    const double cpuBefore = CpuSeconds();
    const std::string loadBefore = Load();
    const Score score = Align(map);
    const double cpu = CpuSeconds() - cpuBefore;
    const double peakMb = double(benchmaps::OwnStatusKb("VmHWM:")) / 1024.0;
    std::printf("in this process (%s): %.1f s (%.1f s of processor time), the process's peak memory %.0f MB "
                "(%.0f MB before the run); %d of %d exactly home, %d worse, %d presses by hand\n",
                loadBefore.c_str(), score.Seconds, cpu, peakMb, beforeMb, score.Exact, score.Pieces, score.Worse,
                score.Presses);
    QDir(QString::fromStdString(mapFolder)).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0) return MeasureMode(argc, argv);
    QCoreApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp/zemlevid-bench-align";
    const char* only = std::getenv("BENCH_ALIGN_ONLY");
    auto part = [&](const char* name) { return !only || std::strcmp(only, name) == 0; };
    QDir(QString::fromStdString(folder)).removeRecursively();
    if (part("pair")) PairTimes(folder + "/pair");
    if (part("table")) AccuracyTable(folder);
    if (part("thousand")) Thousand(folder, QCoreApplication::applicationFilePath().toStdString());
    QDir(QString::fromStdString(folder)).removeRecursively();
    return 0;
}
