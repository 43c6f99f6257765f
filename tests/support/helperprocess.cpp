// "Another copy of the program" for the tests:
//   hold PATH SECONDS       keeps PATH exclusively locked for a while
//   save PATH COUNT TAG     saves a list of lines naming TAG COUNT times
//   load PATH COUNT         loads COUNT times, checks every load is whole
//   race PATH SECONDS WRITER MINROUNDS
//                           loads, saves and loads again, round after round,
//                           and reports every event with its times (see below)
//   begin PATH SECONDS      starts a save of PATH, writes part of it and waits
//                           (to be killed midway, or to end without saving)
//   flicker PATH SECONDS HOLD_MS GAP_MS
//                           locks whatever file PATH names exclusively for
//                           HOLD_MS, lets go for GAP_MS, again and again
//   lockf PATH SECONDS      holds a record lock (lockf) on all of PATH
//   reducedwrite FOLDER TAG COUNT
//                           writes COUNT tagged pictures (taggedpictures.h)
//                           to the reduced pictures' store in FOLDER, one
//                           write each, and answers "written N" (N stored)
//   mapsaver NAME           for every line read, saves that line as the whole
//                           map NAME.txt in its program folder (the folder of
//                           this executable) and answers "saved" or "failed"
//
// With ZEMLEVID_NAMED_TEMPORARIES set, saves use named temporary files from
// the start, as on a file system without unnamed ones.
#include "lib/paths.h"
#include "platform/executable.h"
#include "lib/textlist.h"
#include "platform/lockedfile.h"
#include "platform/random.h"
#include "platform/text1251.h"
#include "racecontent.h"  // beside this file
#include "taggedpictures.h"  // beside this file

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Event lines of "race", printed when the run ends:
//   S NUMBER ok|fail T0 T1          a save and whether the store reported success
//   L WRITER NUMBER T0 T1           a load that saw a whole file
//   L torn - T0 T1                  a load that saw anything else
//   L missing - T0 T1               the store found no file
//   L locked - T0 T1                the file stayed locked past the retries
//   R REFUSED                       how many loads found the file locked at first
// Runs for SECONDS and at least MINROUNDS saves, so that a slow machine still
// gives the race enough rounds to mean something.
int Race(const std::string& path, double seconds, const std::string& writer, long minRounds) {
    std::string report;
    const int64_t deadline = RaceContent::Now() + int64_t(seconds * 1e9);
    long refused = 0;
    auto load = [&] {
        // Whether the store will have to retry: someone holds the file now.
        const int probe = open(FindFileNoCase(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            if (flock(probe, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) ++refused;
            close(probe);
        }
        TextList lines = {"kept"};
        const int64_t t0 = RaceContent::Now();
        const bool read = LoadTextList(lines, path);
        const int64_t t1 = RaceContent::Now();
        std::string what;
        if (!read)
            what = lines.empty() ? "missing -" : "locked -";
        else if (const RaceContent::Seen seen = RaceContent::Check(lines); seen.Whole)
            what = seen.Writer + " " + std::to_string(seen.Number);
        else
            what = "torn -";
        report += "L " + what + " " + std::to_string(t0) + " " + std::to_string(t1) + "\n";
    };
    for (long number = 1; number <= minRounds || RaceContent::Now() < deadline; ++number) {
        load();
        const TextList lines = RaceContent::Lines(writer, number);
        const int64_t t0 = RaceContent::Now();
        const bool saved = SaveTextList(lines, path);
        const int64_t t1 = RaceContent::Now();
        report += "S " + std::to_string(number) + (saved ? " ok " : " fail ") + std::to_string(t0) + " " +
                  std::to_string(t1) + "\n";
        load();
        load();
    }
    report += "R " + std::to_string(refused) + "\n";
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}

int Flicker(const std::string& path, double seconds, int holdMs, int gapMs) {
    const int64_t deadline = RaceContent::Now() + int64_t(seconds * 1e9);
    long holds = 0;
    while (RaceContent::Now() < deadline) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX) == 0) {
            ++holds;
            usleep(useconds_t(holdMs) * 1000);
        }
        if (fd >= 0) close(fd);
        usleep(useconds_t(gapMs) * 1000);
    }
    std::printf("%ld\n", holds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const std::string path = argv[2];
    SeedRandomFromClock();
    if (std::getenv("ZEMLEVID_NAMED_TEMPORARIES")) AllowUnnamedTemporaries(false);
    if (command == "lockf" && argc == 4) {
        const int fd = open(path.c_str(), O_RDWR);
        if (fd < 0 || lockf(fd, F_LOCK, 0) != 0) return 1;
        std::puts("locked");
        std::fflush(stdout);
        usleep(useconds_t(std::atof(argv[3]) * 1e6));
        return 0;
    }
    if (command == "reducedwrite" && argc == 5) {
        ReducedStore store(path);
        int written = 0;
        for (int i = 0; i < std::atoi(argv[4]); ++i)
            written += store.Write({TaggedPictures::Make(std::atoi(argv[3]), i)}) ? 1 : 0;
        std::printf("written %d\n", written);
        return 0;
    }
    if (command == "mapsaver") {
        const std::string map = ProgramFolder() + kPathSeparator + path + ".txt";
        for (std::string line; std::getline(std::cin, line);) {
            std::puts(SaveTextList({line}, map) ? "saved" : "failed");
            std::fflush(stdout);
        }
        return 0;
    }
    if (command == "hold" && argc == 4) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
        std::puts("locked");
        std::fflush(stdout);
        usleep(useconds_t(std::atof(argv[3]) * 1e6));
        return 0;
    }
    if (command == "begin" && argc == 4) {
        AtomicFileWriter file;
        const char half[] = "half a map|1|1\r\n";
        if (!file.TryBegin(FromUtf8(path)) || !file.Write(half, sizeof half - 1)) return 1;
        std::puts("writing");
        std::fflush(stdout);
        usleep(useconds_t(std::atof(argv[3]) * 1e6));
        return 0;
    }
    if (command == "save" && argc == 5) {
        int saved = 0;
        for (int i = 0; i < std::atoi(argv[3]); ++i) {
            TextList lines;
            for (int k = 0; k < 200; ++k) lines.push_back(std::string(argv[4]) + "|" + std::to_string(i) + "|" + std::to_string(k));
            if (SaveTextList(lines, path)) ++saved;
        }
        std::printf("%d\n", saved);
        return 0;
    }
    if (command == "load" && argc == 4) {
        int torn = 0;
        for (int i = 0; i < std::atoi(argv[3]); ++i) {
            TextList lines;
            if (!LoadTextList(lines, path)) continue;
            if (lines.size() != 200) ++torn;
        }
        std::printf("%d\n", torn);
        return torn == 0 ? 0 : 1;
    }
    if (command == "race" && argc == 6) return Race(path, std::atof(argv[3]), argv[4], std::atol(argv[5]));
    if (command == "flicker" && argc == 6)
        return Flicker(path, std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    return 2;
}
