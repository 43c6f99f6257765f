#pragma once
// The picture formats a scanned page comes in, told by the file's first bytes
// (never by its name: scanners and archives name files as they please), and
// the reasons a page cannot be read, in the words a person is told.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ScanFormat { Unknown, Bmp, Png, Jpeg, Tiff };

enum class ScanProblem {
    None,
    NoFile,       // no such file, or one that cannot be opened
    Unsupported,  // no format we read, or a kind of it we do not
    Damaged,      // the format's own data is broken or cut short
    TooLarge,     // larger than any page we agree to read
    NoMemory,     // the rows asked for do not fit in memory now
};

// The format the file's first bytes (at most kScanSniffBytes) announce.
constexpr size_t kScanSniffBytes = 12;
ScanFormat SniffScanFormat(const uint8_t* head, size_t bytes);

// "BMP", "PNG", "JPEG", "TIFF"; empty for Unknown.
const char* ScanFormatName(ScanFormat format);

// Why, as shown (Windows-1251): «формат не поддерживается», «файл повреждён»,
// «слишком большая», …; empty for None.
std::string ScanProblemText(ScanProblem problem);

// The largest page read, in pixels and along a side: beyond any scan (an A0
// sheet at 1200 dpi is 40,000 × 56,000), and a page row of 3 bytes a pixel
// stays a few megabytes.
constexpr int64_t kMostPagePixels = int64_t(1) << 32;
constexpr int kMostPageSide = 1 << 20;

inline bool PageSizeAccepted(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMostPageSide && height <= kMostPageSide &&
           width * height <= kMostPagePixels;
}
