#pragma once
// Run-length (RLE8) BMPs of any claimed size made of a few bytes, as hostile
// or skimpy coders write them: a two-colour palette (green, red) and runs of
// colour 0 until the file has its size, then the picture's end. What no run
// reaches keeps colour 0, so the whole picture is green.

#include <cstdint>
#include <string>

// A run-length (RLE8) BMP file: the two headers, a palette of
// palette.size() / 4 colours (blue, green, red, 0 each) and the run codes.
inline std::string Rle8File(int width, int height, const std::string& palette, const std::string& codes) {
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    std::string bytes(offset, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, offset + uint32_t(codes.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bytes[26] = 1, bytes[28] = 8;
    put32(30, 1);  // RLE8
    put32(34, uint32_t(codes.size()));
    put32(46, uint32_t(palette.size() / 4));  // colours used
    bytes.replace(14 + 40, palette.size(), palette);
    return bytes + codes;
}

inline std::string RunLengthClaim(int width, int height, size_t fileBytes = 0) {
    const std::string palette("\x00\x80\x00\x00\x00\x00\xFF\x00", 8);
    const size_t offset = 14 + 40 + palette.size();
    std::string codes;
    while (offset + codes.size() + 4 <= fileBytes) codes += {'\xFF', '\0'};
    codes += {'\0', '\1'};
    return Rle8File(width, height, palette, codes);
}

// The bytes an RLE8 picture takes once read: one palette index a pixel, lines
// padded to 4 bytes.
inline int64_t IndexedBytes(int width, int height) { return ((int64_t(width) + 3) & ~int64_t(3)) * height; }
// The same with the picture's 256 colours: what reading it sets aside.
inline int64_t IndexedPictureBytes(int width, int height) { return IndexedBytes(width, height) + 256 * 4; }
