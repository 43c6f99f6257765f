#pragma once
// Reading a map picture from its BMP file. Anything that is not a readable
// BMP (no such file, another format, a truncated file, an absurd size) is a
// failure, never a crash. Safe to call from several threads at once.

#include <QImage>
#include <cstdint>
#include <limits>
#include <string>

// No bound on the memory a picture's pixels take.
constexpr int64_t kAnyPictureBytes = std::numeric_limits<int64_t>::max();

// path is the file's real path (1251). Every kind of BMP a Windows picture
// control shows (see bmplayout.h), always opaque: a plain 24-bit BMP is kept
// as it is stored, three bytes a pixel (Format_BGR888), a palette one (run
// lengths included) as its indexes (Format_Indexed8, opaque colours), every
// other kind as Format_RGB32 with its alpha ignored. A picture whose pixels
// would take more than mostBytes is not read: a failure. On failure picture
// is left as it was. Never throws: running out of memory is a picture that
// cannot be read. Reads the header first, then only what it points at, so a
// file far longer than its picture costs what the picture does.
bool LoadPictureFile(const std::string& path, QImage& picture, int64_t mostBytes = kAnyPictureBytes);

// What a BMP's header and the file's size tell without decoding the pixels.
struct PictureInfo {
    int Width = 0;
    int Height = 0;
    // True when header and size settle that LoadPictureFile will succeed
    // with this size (as long as the file does not change and memory
    // allows): every uncompressed kind. False for run-length pictures, whose
    // codes only decoding checks.
    bool Settled = false;
    // What LoadPictureFile's picture takes in memory: its lines
    // (QImage::sizeInBytes) and the colours of a palette picture.
    int64_t Bytes = 0;
};

// Reads only the header of the BMP at path (the file's real path, 1251):
// one open, one fstat, one small read. False exactly when header and size
// already show that LoadPictureFile would fail. Never throws.
bool ReadPictureInfo(const std::string& path, PictureInfo& info);
