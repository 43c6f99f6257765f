#pragma once
// Reads the pictures of a map opening ahead of the user-interface thread, on
// every core, and hands them over one by one in file order, so that list
// items, tiles, messages and the balloon still follow the file. Destroying
// the decoder stops the reading (an opening may end early on an error).

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PictureDecoder {
public:
    // paths: the picture path of every line (as PicturePath gives it).
    explicit PictureDecoder(const std::vector<std::string>& paths);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Whether picture index was read here for that path.
    bool Holds(size_t index, const std::string& path) const;
    // Waits for picture index; true with the picture, false when it could not
    // be read. Each picture is handed over once.
    bool Take(size_t index, QImage& picture);

private:
    struct Slot {
        std::string Path;      // as asked for
        std::string RealPath;  // found whatever its case; empty: no such file
        QImage Picture;
        bool Loaded = false;
        bool Ready = false;
    };
    void Work();

    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_;     // a slot became ready
    std::condition_variable consumed_;  // the reader took one, or stop
    std::atomic<size_t> next_{0};       // next slot to claim
    size_t taken_ = 0;                  // slots handed over, under mutex_
    bool stop_ = false;                 // under mutex_
};
