#pragma once
// Reads the pictures of a map opening ahead of the user-interface thread, on
// every core, and hands them over one by one in file order, so that list
// items, tiles, messages and the balloon still follow the file. Destroying
// the decoder stops the reading (an opening may end early on an error).
//
// A picture whose header settles that it reads is handed over by its header
// alone, its pixels to be read when its tile comes into view; any other kind
// is read whole here, so that a picture that fails is known at opening.
// Lines naming one file are checked once: the later ones take what the
// first gave, the same pixels and not a copy.

#include "app/picture/picturefinder.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A picture found and checked: its real path, its size, and its pixels when
// they had to be read already (null otherwise).
struct OpenedPicture {
    std::string RealPath;
    int Width = 0;
    int Height = 0;
    QImage Pixels;
};

// Finds and reads the whole picture at path now; false when it cannot be read.
bool ReadWholePicture(const std::string& path, OpenedPicture& picture);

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
    bool Take(size_t index, OpenedPicture& picture);

private:
    struct Slot {
        std::string Path;  // as asked for
        OpenedPicture Picture;
        bool Loaded = false;
        bool Ready = false;
        // The next line naming the same file, which takes what this one gave;
        // none: slots_.size().
        size_t NextSame = 0;
        bool TakesEarlier = false;  // an earlier line names the same file
        bool Handed = false;        // the earlier line handed its picture on, under mutex_
        OpenedPicture Earlier;      // what it handed on
        bool EarlierLoaded = false;
    };
    void Work();
    // What picture index gives: the earlier line's for the same file, or
    // its own checking. False when the decoder stops first.
    bool Check(size_t index, OpenedPicture& picture, bool& loaded);
    // The file's path whatever the letter case of its name and folders;
    // empty: none.
    std::string FindIgnoringCase(const std::string& path);

    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_;     // a slot became ready
    std::condition_variable consumed_;  // the reader took one, or stop
    std::condition_variable handed_;    // a line handed its picture to a later one, or stop
    std::atomic<size_t> next_{0};       // next slot to claim
    size_t taken_ = 0;                  // slots handed over, under mutex_
    bool stop_ = false;                 // under mutex_
    bool readerWaiting_ = false;        // under mutex_
    size_t workersWaiting_ = 0;         // under mutex_
    std::mutex finderMutex_;
    PictureFinder finder_;              // under finderMutex_
};
