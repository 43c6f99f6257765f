// Launching the real executable on maps of 1,000, 10,000 and 100,000
// pictures, as a person does: the program started in its program folder
// (as ./run starts it) under an X server of our own (Xvfb), timed from the
// process's start until the editor window is mapped (it shows once the map
// is open), minus the same for an empty map; and the peak memory of the
// launch (its VmHWM a moment after its editor showed, taken just before it
// is ended: a spawned child's ru_maxrss would count this bench's own peak);
// and the CPU time it took to get there, all threads and the user-interface
// thread alone, which a busy machine does not stretch. Beside it, a bare
// loop on one thread decoding the 1,000 distinct files with QImage and
// keeping them. Several rounds, the median of each.
//
// The pictures are bench_openmap's: 256 x 256, 24-bit BMP, 1,000 distinct
// files and hard links to them beyond; the maps have 100 columns.
//
//   bench_launch [FOLDER]          (default: a folder under /tmp, kept for reruns)
//   BENCH_LAUNCH_ROUNDS=N          rounds (default 5)
//   BENCH_LAUNCH_PROGRAM=PATH      another build of the program (default: this build's)

#include "benchmaps.h"
#include "launching.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchmaps;
using namespace launching;


struct Launch {
    double Seconds = -1;  // to the mapped editor; -1: it never showed
    double PeakMb = 0;
    double Cpu = 0;      // all the process's threads, to the mapped editor
    double MainCpu = 0;  // its user-interface thread alone
};

// Starts the program as ./run does and times it to its mapped editor; ends
// it a moment later (the view's first pictures have come in by then) and
// takes its peak memory.
Launch LaunchOnce(XServer& x, const std::string& folder) {
    x.Drain();
    Launch launch;
    const Clock::time_point start = Clock::now();
    const pid_t child = StartProgram(x, folder);
    if (child == 0) return launch;
    if (const std::optional<XServer::Mapped> mapped = x.WaitForMapped("Редактор карт", child, 120)) {
        launch.Seconds = Seconds(mapped->When - start);
        // What it cost, whatever else keeps the machine busy.
        const std::string proc = "/proc/" + std::to_string(child);
        launch.Cpu = CpuSeconds(proc + "/stat");
        launch.MainCpu = CpuSeconds(proc + "/task/" + std::to_string(child) + "/stat");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    launch.PeakMb = PeakMb(child);
    EndProgram(child);
    return launch;
}

}  // namespace

int main(int argc, char** argv) {
    // QImage reads as in a program with its application object.
    QCoreApplication application(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp/zemlevid-bench-launch";
    const int rounds = std::max(1, std::getenv("BENCH_LAUNCH_ROUNDS") ? std::atoi(std::getenv("BENCH_LAUNCH_ROUNDS")) : 5);
    const std::vector<int> counts{0, 1000, 10000, kLargest};
    std::printf("Preparing %s ...\n", folder.c_str());
    std::fflush(stdout);
    // Made only where missing, so reruns start at once; the program is a
    // fresh copy of this build each time.
    const char* other = std::getenv("BENCH_LAUNCH_PROGRAM");
    MakeProgramFolder(folder, counts, other ? other : ZEMLEVID_PROGRAM);
    WarmCache(ImageFolder(folder));
    XServer x;
    if (!x.Ready()) {
        std::fprintf(stderr, "bench_launch: could not start Xvfb\n");
        return 1;
    }
    std::printf("Xvfb on %s, %d rounds\n", x.Display().c_str(), rounds);
    // Once to warm the caches (the program file, Qt's libraries and fonts).
    OpenFirst(folder, 0);
    LaunchOnce(x, folder);

    std::vector<std::vector<double>> times(counts.size()), peaks(counts.size()), cpus(counts.size()), mains(counts.size());
    std::vector<double> loops;
    for (int round = 0; round < rounds; ++round) {
        loops.push_back(DecodeLoop(ImageFolder(folder)));
        for (size_t m = 0; m < counts.size(); ++m) {
            OpenFirst(folder, counts[m]);
            const Launch launch = LaunchOnce(x, folder);
            if (launch.Seconds < 0) {
                std::fprintf(stderr, "bench_launch: the editor never showed for %d pictures\n", counts[m]);
                return 1;
            }
            times[m].push_back(launch.Seconds);
            peaks[m].push_back(launch.PeakMb);
            cpus[m].push_back(launch.Cpu);
            mains[m].push_back(launch.MainCpu);
        }
    }
    OpenFirst(folder, 0);

    const double loop = Median(loops);
    const double empty = Median(times[0]);
    std::printf("\nbare QImage loop decoding the %d files: %.3f s (median)\n", kDistinct, loop);
    std::printf("launch to the mapped editor, empty map: %.3f s (median; cpu %.3f s, user-interface thread %.3f s)\n\n",
                empty, Median(cpus[0]), Median(mains[0]));
    std::printf("  %-10s %12s %12s %12s %10s %10s %10s   all rounds (s)\n", "pictures", "to editor", "beyond empty",
                "x loop", "peak MB", "cpu+", "ui cpu+");
    for (size_t m = 1; m < counts.size(); ++m) {
        const double beyond = Median(times[m]) - empty;
        const std::string ratio = counts[m] == kDistinct && loop > 0 ? std::to_string(beyond / loop).substr(0, 5) : "";
        std::printf("  %-10d %10.3f s %10.3f s %12s %10.0f %8.3f s %8.3f s  ", counts[m], Median(times[m]), beyond,
                    ratio.c_str(), Median(peaks[m]), Median(cpus[m]) - Median(cpus[0]), Median(mains[m]) - Median(mains[0]));
        for (double t : times[m]) std::printf(" %.3f", t);
        std::printf("\n");
    }
    return 0;
}
