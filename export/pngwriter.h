/*
 * Streams a picture to a file through libpng: Begin sets up the encoder, WriteBand adds rows top
 * down, Finish ends the stream.
 */
#pragma once
// PNG: 8-bit RGBA, transparent where no picture lies, written through
// libpng row by row.

#include "export/picturewriter.h"

#include <vector>

class PngWriter final : public PictureWriter {
public:
    PngWriter() = default;
    ~PngWriter() override;
    // The destructor frees png_, so a copy would free it twice.
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool BottomUp() const override { return false; }
    bool Holds(int64_t width, int64_t height) const override;
    uint32_t Background() const override { return 0; }
    bool Begin(ExportFile& file, int64_t width, int64_t height) override;
    bool WriteBand(const uint32_t* pixels, int rows) override;
    bool Finish() override;

private:
    struct Png;
    Png* png_ = nullptr;
    int64_t width_ = 0;
    // Row pointers handed to libpng, refilled for each band.
    std::vector<const uint8_t*> rows_;
};
