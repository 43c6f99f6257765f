#include "picture/tilegrid.h"

#include <algorithm>

namespace {

constexpr int kCellShift = 9;       // cells of 512 x 512 pixels
constexpr int64_t kMostCells = 64;  // a tile over more cells is kept aside

}  // namespace

int64_t TileGrid::CellOf(int64_t coordinate) { return coordinate >> kCellShift; }  // floors negatives too

uint64_t TileGrid::Key(int64_t cellX, int64_t cellY) {
    return uint64_t(cellX) * 0x9E3779B97F4A7C15ull ^ uint64_t(cellY);
}

void TileGrid::Rebuild(const std::vector<Bounds>& bounds) {
    cells_.clear();
    large_.clear();
    count_ = bounds.size();
    for (size_t i = 0; i < bounds.size(); ++i) {
        const Bounds& b = bounds[i];
        if (b.Width <= 0 || b.Height <= 0) continue;  // meets nothing
        const int64_t x0 = CellOf(b.Left), x1 = CellOf(b.Left + b.Width - 1);
        const int64_t y0 = CellOf(b.Top), y1 = CellOf(b.Top + b.Height - 1);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            large_.push_back(uint32_t(i));
            continue;
        }
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) cells_[Key(x, y)].push_back(uint32_t(i));
    }
}

void TileGrid::Find(int64_t left, int64_t top, int64_t right, int64_t bottom, std::vector<uint32_t>& found) const {
    found.clear();
    if (right <= left || bottom <= top) return;
    const int64_t x0 = CellOf(left), x1 = CellOf(right - 1);
    const int64_t y0 = CellOf(top), y1 = CellOf(bottom - 1);
    const uint64_t most = count_ + 64;
    const uint64_t across = uint64_t(x1 - x0) + 1;
    const uint64_t down = uint64_t(y1 - y0) + 1;
    if (across > most || down > most || across * down > most) {
        // A part larger than the map's cells: every tile is a candidate.
        for (size_t i = 0; i < count_; ++i) found.push_back(uint32_t(i));
        return;
    }
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const auto cell = cells_.find(Key(x, y));
            if (cell != cells_.end()) found.insert(found.end(), cell->second.begin(), cell->second.end());
        }
    found.insert(found.end(), large_.begin(), large_.end());
    // A tile over several cells comes once, and the order is the painting order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}
