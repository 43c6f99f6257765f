#pragma once
// What the fuzz targets share: a scratch folder, writing an input to a file,
// and a check that stops the run loudly (libFuzzer keeps the input).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// A folder of this process's own, made once and removed at exit.
std::string FuzzScratchFolder();
void FuzzWriteFile(const std::string& path, const std::string& bytes);

// The program changes the current folder when it looks for a file; libFuzzer
// reads its corpus by relative paths. Each run gives the folder back.
class KeepCurrentFolder {
public:
    KeepCurrentFolder();
    ~KeepCurrentFolder();
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    int folder_;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
