#pragma once
// A reduced picture as it is stored: three bytes a pixel (red, green, blue),
// rows one after another with no padding. A quarter less than the pixels in
// memory, and read back with one pass and no decoder.

#include <QByteArray>
#include <QImage>

struct PackedLevel {
    int Width = 0;
    int Height = 0;
    QByteArray Pixels;  // Width * Height * 3 bytes
};

// Any picture (alpha ignored); a null picture gives an empty level.
PackedLevel PackLevel(const QImage& picture);
// Format_RGB32; null when the bytes do not fit the size (a damaged store).
QImage UnpackLevel(int width, int height, const char* pixels, qsizetype bytes);
