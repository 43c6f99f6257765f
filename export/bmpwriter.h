#pragma once
// BMP: 24 bits a pixel, rows bottom-up as every reader expects, white where
// no picture lies. The bands arrive from the bottom, so the rows go to the
// file in its own order and nothing is sought back.

#include "export/picturewriter.h"

#include <vector>

class BmpWriter final : public PictureWriter {
public:
    bool BottomUp() const override { return true; }
    // The header's sizes are 32-bit: the whole file must stay below 4 GiB.
    bool Holds(int64_t width, int64_t height) const override;
    uint32_t Background() const override { return 0xFFFFFFFFu; }
    bool Begin(ExportFile& file, int64_t width, int64_t height) override;
    bool WriteBand(const uint32_t* pixels, int rows) override;
    bool Finish() override;

private:
    ExportFile* file_ = nullptr;
    int64_t width_ = 0;
    int64_t rowBytes_ = 0;
    std::vector<uint8_t> line_;
};
