// Runs a fuzz target over files and folders of inputs, for builds without
// libFuzzer: the seed corpus becomes a regression test of every build.
#include "fuzztarget.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string input = bytes.str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return 1;
}

int Run(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "no such input: %s\n", path.c_str());
        std::exit(1);
    }
    if (!S_ISDIR(info.st_mode)) return RunFile(path);
    int count = 0;
    DIR* dir = opendir(path.c_str());
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') count += Run(path + "/" + entry->d_name);
    closedir(dir);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    // Whole paths first: a target may change the current folder.
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        char* whole = realpath(argv[i], nullptr);
        inputs.push_back(whole ? whole : argv[i]);
        std::free(whole);
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    for (const std::string& input : inputs) count += Run(input);
    std::printf("%d inputs run, no failure\n", count);
    return 0;
}
