#pragma once
// Which tiles of the map view may meet a part of the field, without a pass
// over every tile: each tile is filed under the square cells it covers.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TileGrid {
public:
    struct Bounds {
        int64_t Left, Top, Width, Height;
    };
    // bounds: of every tile, in painting order.
    void Rebuild(const std::vector<Bounds>& bounds);
    // The tiles that may meet [left, right) x [top, bottom), in painting
    // order; a few may not meet it, none that meets it is missing.
    void Find(int64_t left, int64_t top, int64_t right, int64_t bottom, std::vector<uint32_t>& found) const;

private:
    static int64_t CellOf(int64_t coordinate);
    static uint64_t Key(int64_t cellX, int64_t cellY);

    size_t count_ = 0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> large_;  // tiles over too many cells to file: always found
};
