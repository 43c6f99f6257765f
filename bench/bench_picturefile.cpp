// Reading 1,000 map pictures (256 x 256) of each BMP kind with the program's
// reader, against Qt's own reader of the same files, and the header probe an
// opening makes for every picture. Best of three rounds, in one run.
//
//   bench_picturefile [FOLDER]    (default: a folder under /tmp, kept for reruns)

#include "picture/picturefile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Being a multiple of 16 lets whole RLE8 runs fill a row, and 256 pixels take 256, 768 or 1024
// bytes at 8, 24 or 32 bits, all multiples of 4, so no row needs the padding BMP otherwise
// demands.
constexpr int kSide = 256;
constexpr int kCount = 1000;

// Writes v low byte first, as BMP stores numbers: 1078 (0x436) becomes 36 04 00 00. It overwrites
// in place, so bytes must already reach at + 4.
void Put32(std::string& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (8 * k));
}

// A BMP with a 40-byte header, palette and pixel bytes given.
std::string Bmp(int bits, uint32_t compression, const std::string& palette, const std::string& pixels) {
    // The pixels start after 14 bytes of file header, 40 of info header and the palette: 54
    // without one, 1078 with 256 entries of 4 bytes.
    const uint32_t offset = uint32_t(54 + palette.size());
    // Header fields not set below stay zero; zero colours used means the full 256 for an 8-bit
    // picture.
    std::string bytes(offset, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(offset + pixels.size()));
    Put32(bytes, 10, offset);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, kSide);
    Put32(bytes, 22, kSide);
    bytes[26] = 1, bytes[28] = char(bits);
    Put32(bytes, 30, compression);
    Put32(bytes, 34, uint32_t(pixels.size()));
    std::copy(palette.begin(), palette.end(), bytes.begin() + 54);
    return bytes + pixels;
}

// The shade is constant over squares of 16 x 16, which is what makes the RLE8 runs exact. It wraps
// at 256: x 40, y 20, seed 254 gives 2 + 1 + 254 = 257, so 1.
uint8_t Shade(int x, int y, int seed) { return uint8_t((x / 16 + y / 16 + seed) & 0xFF); }

std::string Picture(const std::string& kind, int seed) {
    std::string pixels, palette;
    if (kind == "24-bit" || kind == "32-bit") {
        const int bytesPerPixel = kind == "24-bit" ? 3 : 4;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                pixels += char(x + seed), pixels += char(y * 3 + seed), pixels += char(seed * 7);
                if (bytesPerPixel == 4) pixels += '\0';  // alpha 0, shown opaque
            }
        return Bmp(bytesPerPixel * 8, 0, "", pixels);
    }
    // Entries are blue, green, red and a reserved zero; entry 100 is 100, 155 and 300 - 256 = 44.
    for (int i = 0; i < 256; ++i) palette += {char(i), char(255 - i), char(i * 3), '\0'};
    if (kind == "8-bit") {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) pixels += char(Shade(x, y, seed));
        return Bmp(8, 0, palette, pixels);
    }
    // RLE8: runs of 16 of one shade, a line end after each row.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; x += 16) pixels += {char(16), char(Shade(x, y, seed))};
        pixels += {'\0', '\0'};
    }
    // Zero then one is the RLE8 end-of-bitmap mark.
    pixels += {'\0', '\1'};
    return Bmp(8, 1, palette, pixels);
}

// Takes the fastest of three rounds, so a first round slowed by files not yet in the disk cache
// does not set the figure.
double Seconds(const std::function<void()>& round) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        round();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : QDir::tempPath().toStdString() + "/zemlevid-bench-pictures";
    QDir().mkpath(QString::fromStdString(folder));
    std::printf("%d pictures of %d x %d, best of 3 rounds, ms per picture\n", kCount, kSide, kSide);
    std::printf("%-8s %12s %12s %12s\n", "kind", "ours", "Qt reader", "header only");
    for (const std::string kind : {"24-bit", "32-bit", "8-bit", "RLE8"}) {
        std::vector<std::string> paths;
        for (int i = 0; i < kCount; ++i) {
            paths.push_back(folder + "/" + kind + "-" + std::to_string(i) + ".bmp");
            std::ifstream probe(paths.back());
            // A file that opens is reused whatever it holds, so after a change to Picture or Bmp
            // the folder must be emptied.
            if (!probe) {
                const std::string bytes = Picture(kind, i);
                std::ofstream(paths.back(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            }
        }
        bool allRead = true;
        const double ours = Seconds([&] {
            for (const std::string& path : paths) {
                QImage picture;
                // The call stands left of && so that every file is still read, and timed, after
                // one has failed.
                allRead = LoadPictureFile(path, picture) && allRead;
            }
        });
        const double qt = Seconds([&] {
            // A picture Qt cannot read is null and has width 0, which clears the flag.
            for (const std::string& path : paths) allRead = QImage(QString::fromStdString(path)).width() == kSide && allRead;
        });
        const double probe = Seconds([&] {
            for (const std::string& path : paths) {
                PictureInfo info;
                allRead = ReadPictureInfo(path, info) && allRead;
            }
        });
        std::printf("%-8s %12.4f %12.4f %12.4f%s\n", kind.c_str(), ours * 1000 / kCount, qt * 1000 / kCount,
                    probe * 1000 / kCount, allRead ? "" : "   (some pictures were not read!)");
    }
    return 0;
}
