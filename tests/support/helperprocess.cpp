// "Another copy of the program" for the tests:
//   hold PATH SECONDS       keeps PATH exclusively locked for a while
//   save PATH COUNT TAG     saves a list of lines naming TAG COUNT times
//   load PATH COUNT         loads COUNT times, checks every load is whole
#include "lib/textlist.h"
#include "platform/random.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const std::string path = argv[2];
    SeedRandomFromClock();
    if (command == "hold" && argc == 4) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
        std::puts("locked");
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
    return 2;
}
