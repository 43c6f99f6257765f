#pragma once
// Reads several pictures now, on the calling thread and every background
// reader at once, and waits for them: for what the view must show before
// it goes on.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

struct PictureToRead {
    std::string Path;  // the file's real path
    QImage Picture;    // what was read
    bool Loaded = false;
};

// Reads each picture (LoadPictureFile, at most mostBytes each).
void ReadPicturesNow(std::vector<PictureToRead>& pictures, int64_t mostBytes);
