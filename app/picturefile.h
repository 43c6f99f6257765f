#pragma once
// Reading a map picture from its BMP file. Anything that is not a readable
// BMP (no such file, another format, a truncated file, an absurd size) is a
// failure, never a crash. Safe to call from several threads at once.

#include <QImage>
#include <string>

// path is the file's real path (1251). A 24-bit BMP is kept as it is stored,
// three bytes a pixel (Format_BGR888); other BMPs as Qt reads them. On
// failure picture is left as it was.
bool LoadPictureFile(const std::string& path, QImage& picture);

// What a BMP's header and the file's size tell without decoding the pixels.
struct PictureInfo {
    int Width = 0;
    int Height = 0;
    // True when header and size settle that LoadPictureFile will succeed
    // (as long as the file does not change); false when only decoding can
    // tell, as for run-length pictures.
    bool Settled = false;
};

// Reads only the header of the BMP at path (the file's real path, 1251).
// False when the header already shows that LoadPictureFile would fail.
bool ReadPictureInfo(const std::string& path, PictureInfo& info);
