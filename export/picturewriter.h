#pragma once
// Encodes the exported picture into its file as bands of rows arrive, so
// the whole picture is never in memory. Pixels come as 0xAARRGGBB, a band's
// rows from the top down; the writer says in which order it wants the bands.

#include "export/exportfile.h"

#include <cstdint>
#include <memory>
#include <string>

class PictureWriter {
public:
    virtual ~PictureWriter() = default;

    // True: the bottom band first (a BMP keeps its rows bottom-up).
    virtual bool BottomUp() const = 0;
    // Whether the format can hold a picture of this size.
    virtual bool Holds(int64_t width, int64_t height) const = 0;
    // The pixel shown where no picture lies.
    virtual uint32_t Background() const = 0;

    virtual bool Begin(ExportFile& file, int64_t width, int64_t height) = 0;
    virtual bool WriteBand(const uint32_t* pixels, int rows) = 0;
    // Everything after the last row.
    virtual bool Finish() = 0;
};

// By the output's extension, whatever its case: ".png" or ".bmp"; null for
// any other.
std::unique_ptr<PictureWriter> WriterFor(const std::string& path);
