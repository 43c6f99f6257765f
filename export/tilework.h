#pragma once
// The threads that encode and write tiles, one a core: a tile is most of a
// pyramid's work. Jobs are taken in the order given; each belongs to a
// batch the giver can wait for (the pixels it reads must stay until then).
// The first failure stops the rest: later jobs are dropped, their batches
// still end.

#include "export/tileencoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TileWork {
public:
    struct Batch {
        int Pending = 0;
    };
    struct Job {
        const uint32_t* Pixels = nullptr;
        size_t Stride = 0;
        int Width = 0, Height = 0;
        std::string Path;  // relative to the folder
        Batch* Of = nullptr;
    };

    // folder: where the paths are; threads: 0 for one a core.
    TileWork(int folder, TileFormat format, int quality, int threads = 0);
    ~TileWork();
    TileWork(const TileWork&) = delete;
    TileWork& operator=(const TileWork&) = delete;

    void Add(Job job);
    void Wait(const Batch& batch);
    void WaitAll();
    // errno of the first failed write; ENOMEM when an encoder failed; 0: none.
    int Error();

private:
    void Work();

    int folder_;
    TileFormat format_;
    int quality_;
    std::mutex mutex_;
    std::condition_variable jobsCame_, jobEnded_;
    std::deque<Job> jobs_;
    int busy_ = 0;
    bool ending_ = false;
    int error_ = 0;
    std::vector<std::thread> threads_;
};
