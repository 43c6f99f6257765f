#pragma once
// Makes the exported picture band by band: the map's rows composed
// (BandCompositor) and zoomed (ZoomAxis) into bands of output rows, in the
// order a writer takes them. Memory is a band of output rows, a band of
// source rows and the pictures that meet them, whatever the map's size.
//
// Pixels are 0xAARRGGBB, not premultiplied. Where no picture lies the
// background shows (transparent or white); a reduced pixel is the
// area-weighted mean of its source pixels, its colour that of the pictures
// in it and its alpha the share of it they cover.

#include "export/bandcompositor.h"
#include "export/zoomaxis.h"

#include <cstdint>
#include <vector>

// How much memory the bands may take. Tests make them tiny to cross many
// band edges on small maps.
struct BandLimits {
    size_t OutputBytes = size_t(32) << 20;  // a band of output rows
    size_t SourceBytes = size_t(64) << 20;  // a band of composed map rows
    size_t KeptBytes = size_t(256) << 20;   // whole run-length pictures kept between bands
};

// The widest map and picture a band is made for: one row of either, four
// bytes a pixel, must fit in a gigabyte (268 million pixels).
constexpr int64_t kMostRowPixels = int64_t(1) << 28;

struct OutputBand {
    int64_t First = 0;  // the band's first output row
    int Rows = 0;
    std::vector<uint32_t> Pixels;  // Rows lines of the output's width
};

class BandRenderer {
public:
    BandRenderer(const std::vector<PlacedPicture>& pictures, const MapRectangle& area, int percent,
                 uint32_t background, BandCompositor::Direction direction, const BandLimits& limits = {});

    int64_t Width() const { return x_.OutputLength(); }
    int64_t Height() const { return y_.OutputLength(); }
    int BandRows() const { return bandRows_; }

    // The next band (downwards from the top, or upwards from the bottom);
    // false when every row has been made.
    bool Next(OutputBand& band);

    // The pictures that could not be read while drawing, in file order.
    std::vector<size_t> Failed() const { return compositor_.Failed(); }

private:
    void Compose1to1(OutputBand& band, int64_t sourceFirst);
    void Enlarge(OutputBand& band);
    void Reduce(OutputBand& band);
    // Composes source rows [first, last) a piece at a time; each piece's
    // rows are handed to use(row, pixels of that row).
    template <class Use>
    void ForEachSourceRow(int64_t first, int64_t last, Use use);

    ZoomAxis x_, y_;
    PictureRows rows_;
    BandCompositor compositor_;
    BandCompositor::Direction direction_;
    int bandRows_ = 1;
    int sourceRows_ = 1;
    int64_t made_ = 0;  // output rows made so far
    std::vector<uint32_t> source_;  // composed map rows
    std::vector<size_t> columns_;   // enlarging: the source column of each output column
    std::vector<uint32_t> sums_;    // reducing: 4 sums per output pixel of the band
    std::vector<uint32_t> rowSums_; // reducing: 4 sums per output pixel of one source row
    std::vector<uint32_t> columnTotals_;
};
