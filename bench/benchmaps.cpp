/*
 * Builds on disk the pictures, maps and program folder the benchmarks run against, and takes the
 * bare decoding time they compare with. MakeProgramFolder drives the rest: MakePictures writes or
 * links the picture files, MapLines supplies the text of each map, and CopyProgram puts the
 * executable beside them. OpenFirst comes after it, since it names one of those maps in the list.
 * Pictures and maps already present are kept whatever they hold, so a change of pattern or layout
 * needs an empty folder.
 */
#include "benchmaps.h"

#include "platform/text1251.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace benchmaps {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string PictureName(int i) { return std::string("p").append(std::to_string(i)); }

std::string PictureFile(const std::string& folder, int i) { return folder + "/" + PictureName(i) + ".bmp"; }

void WritePicture(const std::string& path, int seed, Pattern pattern) {
    // BMP rows are padded to a multiple of four bytes; 256 * 3 = 768 already is one, so no padding
    // is written. Another kSide may need it.
    const uint32_t rowBytes = kSide * 3, pixelBytes = rowBytes * kSide;
    std::string bytes(54 + pixelBytes, '\0');
    // Stores v low byte first, as BMP wants: the file size 54 + 196608 = 196662 (0x30036) becomes
    // 36 00 03 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    bytes[26] = 1, bytes[28] = 24;
    put32(34, pixelBytes);
    const uint32_t s = uint32_t(seed);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const size_t at = 54 + y * rowBytes + x * 3;
            if (pattern == Pattern::Plain) {
                bytes[at] = char(x + s), bytes[at + 1] = char(y * 3 + s), bytes[at + 2] = char(s * 7);
            } else {
                // Rows run bottom-up: row y is the picture's line kSide - 1 - y.
                const uint32_t line = kSide - 1 - y;
                // The mask holds red to 0..127, so red as well as blue stays away from the box's
                // 200; green is free to pass through it.
                bytes[at] = char(250), bytes[at + 1] = char(line * 3 + s), bytes[at + 2] = char((x + s) & 0x7f);
            }
        }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void MakePictures(const std::string& folder, int count, const std::string& distinctFolder, Pattern pattern) {
    std::filesystem::create_directories(distinctFolder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kDistinct; ++i)
        if (!Exists(PictureFile(distinctFolder, i))) WritePicture(PictureFile(distinctFolder, i), i, pattern);
    // When both folders are the same, the first 1,000 names are already files and linking starts
    // at p1000, which shares p0's data; elsewhere p0 itself is a link too.
    for (int i = folder == distinctFolder ? kDistinct : 0; i < count; ++i) {
        const std::string path = PictureFile(folder, i);
        if (!Exists(path)) (void)!link(PictureFile(distinctFolder, i % kDistinct).c_str(), path.c_str());
    }
}

TextList MapLines(int count, int columns) {
    TextList lines;
    lines.reserve(size_t(count));
    // With 100 columns, picture 250 falls in column 50 of row 2 and gives "p250|12800|512".
    for (int i = 0; i < count; ++i)
        lines.push_back(PictureName(i) + "|" + std::to_string(i % columns * kSide) + "|" +
                        std::to_string(i / columns * kSide));
    return lines;
}

void WarmCache(const std::string& distinctFolder) {
    std::vector<char> buffer(1 << 20);
    for (int i = 0; i < kDistinct; ++i) {
        std::ifstream in(PictureFile(distinctFolder, i), std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size()))) {}
    }
}

void CopyProgram(const std::string& from, const std::string& folder) {
    std::ifstream source(from, std::ios::binary);
    const std::string program = folder + "/zemlevid";
    // Removing the old copy gives the new one an inode of its own; writing into an executable that
    // is still running fails on Linux.
    std::remove(program.c_str());
    std::ofstream(program, std::ios::binary) << source.rdbuf();
    std::filesystem::permissions(program, std::filesystem::perms(0755));
}

std::string ImageFolder(const std::string& folder) { return folder + "/img"; }

std::string MapName(int count, int columns) {
    std::string name = "m" + std::to_string(count);
    return columns == kColumns ? name : name + "w" + std::to_string(columns);
}

void MakeProgramFolder(const std::string& folder, const std::vector<int>& counts, const std::string& program,
                       Pattern pattern, const std::vector<int>& shapes) {
    MakePictures(ImageFolder(folder), kLargest, ImageFolder(folder), pattern);
    for (int count : counts)
        for (int columns : shapes) {
            const std::string path = folder + "/" + MapName(count, columns) + ".txt";
            if (!Exists(path)) SaveTextList(MapLines(count, columns), path);
        }
    CopyProgram(program, folder);
}

void OpenFirst(const std::string& folder, int count, int columns) {
    SaveTextList({MapName(count, columns)}, folder + "/" + Text1251("Список карт.txt"));
}

double DecodeLoop(const std::string& distinctFolder) {
    std::vector<QImage> kept;
    // Room is set aside before the clock starts, so that no regrowth is timed; the check for
    // failed pictures likewise waits until it has stopped.
    kept.reserve(kDistinct);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDistinct; ++i) kept.emplace_back(QString::fromStdString(PictureFile(distinctFolder, i)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const QImage& image : kept)
        if (image.isNull()) return -1;
    return seconds;
}

long OwnStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // atol skips the blanks after the field name and stops before "kB". A field that is not found
    // gives 0.
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

void ResetOwnPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace benchmaps
