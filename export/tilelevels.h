#pragma once
// The levels of a tile pyramid and how each is made from the one above.
// Level Top() is the map at 100 %; each level below is half the one above
// (rounded up), down to level 0, where the whole map fits one tile. A pixel
// of a lower level stands for a square of map pixels (cut at the map's
// edge) and is their mean over its area, as the export's reduced pictures
// are: alpha the covered share, colour the mean of the covered part alone.
// The sums behind each pixel are carried down exactly, so every level is
// what the export gives at that zoom, not a mean of rounded means.

#include <cstdint>
#include <vector>

constexpr int kTileSide = 256;

class TileLevels {
public:
    TileLevels(int64_t width, int64_t height);

    int Top() const { return top_; }
    int64_t Width(int level) const { return Halved(width_, top_ - level); }
    int64_t Height(int level) const { return Halved(height_, top_ - level); }
    int64_t Columns(int level) const { return (Width(level) + kTileSide - 1) / kTileSide; }
    int64_t Rows(int level) const { return (Height(level) + kTileSide - 1) / kTileSide; }
    int64_t Tiles() const;

private:
    static int64_t Halved(int64_t length, int times) { return ((length - 1) >> times) + 1; }

    int64_t width_, height_;
    int top_ = 0;
};

// The map pixels behind one pixel of a level: how many are covered by a
// picture, and the sums of their colours.
struct PixelSums {
    uint64_t Covered = 0, Red = 0, Green = 0, Blue = 0;
};

// Makes the rows of one level from the rows of the level above, in order.
class LevelReducer {
public:
    LevelReducer(const TileLevels& levels, int level);

    // The next row of the level above. True when a row of this level is
    // ready (Row() and Pixels() hold it until the next call).
    bool Take(const PixelSums* above);
    // The same for the level just below the top, from the top's pixels
    // (0xAARRGGBB, alpha 0 or 255): summing them straight saves turning
    // every map pixel into sums first. An even row must stay where it is
    // until the next call.
    bool TakePixels(const uint32_t* above);

    int64_t Width() const { return width_; }
    int64_t MadeRows() const { return made_; }  // rows of this level made so far
    const PixelSums* Row() const { return row_.data(); }
    // The ready row as 0xAARRGGBB pixels, rounded as the export rounds.
    void Pixels(uint32_t* to) const;

private:
    void Combine(const PixelSums* upper, const PixelSums* lower);
    void CombinePixels(const uint32_t* upper, const uint32_t* lower);

    int64_t width_, aboveWidth_, aboveHeight_;
    int64_t taken_ = 0, made_ = 0;
    int shift_;             // map pixels a side of a pixel here is 2^shift_ of
    int64_t mapWidth_, mapHeight_;
    std::vector<PixelSums> pending_, row_;
    const uint32_t* pendingPixels_ = nullptr;
    std::vector<uint32_t> columnArea_;  // map columns behind each column
};
