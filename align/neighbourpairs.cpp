#include "align/neighbourpairs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace {

// A floor division, right for negative positions too.
int64_t CellOf(int64_t at, int64_t cell) { return at >= 0 ? at / cell : -((-at + cell - 1) / cell); }

// At most this many cells for the whole map, so one huge piece among small
// ones does not fill memory with cells.
constexpr int64_t kMostCells = int64_t(1) << 22;

}  // namespace

std::vector<std::pair<int, int>> NeighbourPairs(const std::vector<Box>& boxes, int64_t reach) {
    std::vector<Box> grown;
    std::vector<int> index;
    std::vector<int64_t> sides;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].Empty()) continue;
        grown.push_back(boxes[i].Grown(reach));
        index.push_back(int(i));
        sides.push_back(std::max(grown.back().Width(), grown.back().Height()));
    }
    std::vector<std::pair<int, int>> pairs;
    if (grown.empty()) return pairs;

    // Cells the size of a middling piece; larger when the pieces spread so
    // far apart that the cells they cover would be too many.
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    int64_t cell = std::max<int64_t>(1, sides[sides.size() / 2]);
    double covered = 0;
    for (const Box& g : grown) covered += double(g.Width() / cell + 2) * double(g.Height() / cell + 2);
    if (covered > double(kMostCells)) cell = int64_t(double(cell) * std::ceil(std::sqrt(covered / double(kMostCells))));

    auto key = [](int64_t cx, int64_t cy) { return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy); };
    struct Cell {
        int64_t X, Y;
        std::vector<int> Members;
    };
    std::unordered_map<uint64_t, std::vector<Cell>> cells;
    auto at = [&](int64_t cx, int64_t cy) -> std::vector<int>& {
        auto& bucket = cells[key(cx, cy)];
        for (Cell& c : bucket)
            if (c.X == cx && c.Y == cy) return c.Members;
        bucket.push_back({cx, cy, {}});
        return bucket.back().Members;
    };
    for (size_t k = 0; k < grown.size(); ++k) {
        const Box& g = grown[k];
        for (int64_t cy = CellOf(g.Y0, cell); cy <= CellOf(g.Y1 - 1, cell); ++cy)
            for (int64_t cx = CellOf(g.X0, cell); cx <= CellOf(g.X1 - 1, cell); ++cx) at(cx, cy).push_back(int(k));
    }
    // A pair meets in several cells; it is told in the one holding the
    // top-left corner of where they meet.
    for (const auto& [hash, bucket] : cells) {
        for (const Cell& c : bucket) {
            for (size_t p = 0; p < c.Members.size(); ++p)
                for (size_t q = p + 1; q < c.Members.size(); ++q) {
                    const Box meet = grown[size_t(c.Members[p])].Meet(grown[size_t(c.Members[q])]);
                    if (meet.Empty() || CellOf(meet.X0, cell) != c.X || CellOf(meet.Y0, cell) != c.Y) continue;
                    const int i = index[size_t(c.Members[p])], j = index[size_t(c.Members[q])];
                    pairs.emplace_back(std::min(i, j), std::max(i, j));
                }
        }
    }
    return pairs;
}
