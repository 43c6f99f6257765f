#include "align/gridsteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// Fewer pairs than this on one axis make no grid, however they agree.
constexpr int kLeastGridPairs = 3;
// The share of an axis's pairs that must lie within kGridSlack of its
// grid (a soft seam's peak may lean a pixel or two off the true place).
constexpr double kGridShare = 0.6;
constexpr int64_t kGridSlack = 2;

int64_t Apart(Offset p, Offset q) { return std::max(std::llabs(p.X - q.X), std::llabs(p.Y - q.Y)); }

std::optional<Offset> Mode(const std::vector<Offset>& steps) {
    if (int(steps.size()) < kLeastGridPairs) return std::nullopt;
    std::map<std::pair<int64_t, int64_t>, int> count;
    for (Offset s : steps) ++count[{s.X, s.Y}];
    auto most = std::max_element(count.begin(), count.end(),
                                 [](const auto& p, const auto& q) { return p.second < q.second; });
    if (most->second < kLeastGridPairs) return std::nullopt;
    const Offset mode{most->first.first, most->first.second};
    const auto near = std::count_if(steps.begin(), steps.end(), [&](Offset s) { return Apart(s, mode) <= kGridSlack; });
    if (double(near) < kGridShare * double(steps.size())) return std::nullopt;
    return mode;
}

}  // namespace

bool FacingAlongASide(const PairShape& shape) {
    auto facing = [](int64_t from, int64_t lengthA, int64_t lengthB) {
        return std::min(lengthA, from + lengthB) - std::max<int64_t>(0, from) >= std::min(lengthA, lengthB) / 2;
    };
    const Offset s = shape.Shift;
    return std::llabs(s.X) >= std::llabs(s.Y) ? facing(s.Y, shape.HeightA, shape.HeightB)
                                              : facing(s.X, shape.WidthA, shape.WidthB);
}

GridSteps FindGridSteps(const std::vector<PairShape>& agreed) {
    std::vector<Offset> across, down;
    for (const PairShape& p : agreed) {
        const Offset s = p.Shift;
        // Corner neighbours (overlapping at a corner only) say nothing of
        // a step across or down alone: among the side neighbours they
        // would only thin the share that agrees.
        if (!FacingAlongASide(p)) continue;
        if (std::llabs(s.X) >= std::llabs(s.Y)) {
            // Told from the left piece's top-right corner.
            across.push_back(s.X >= 0 ? Offset{s.X - p.WidthA, s.Y} : Offset{-s.X - p.WidthB, -s.Y});
        } else {
            down.push_back(s.Y >= 0 ? Offset{s.X, s.Y - p.HeightA} : Offset{-s.X, -s.Y - p.HeightB});
        }
    }
    GridSteps grid{Mode(across), Mode(down)};
    // Pieces cut on a grid are cut the same way down as across: an axis
    // whose pairs are too few or too unsure to say is presumed to follow
    // the other (turned), to be borne out pair by pair.
    if (grid.Across && !grid.Down) grid.Down = Offset{grid.Across->Y, grid.Across->X};
    if (grid.Down && !grid.Across) grid.Across = Offset{grid.Down->Y, grid.Down->X};
    return grid;
}

std::optional<Offset> GridShift(const GridSteps& grid, const PairShape& shape, int64_t reach) {
    std::vector<Offset> places;
    if (grid.Across) {
        const Offset g = *grid.Across;
        places.push_back({shape.WidthA + g.X, g.Y});  // B right of A
        places.push_back({-(shape.WidthB + g.X), -g.Y});  // B left of A
    }
    if (grid.Down) {
        const Offset g = *grid.Down;
        places.push_back({g.X, shape.HeightA + g.Y});  // B below A
        places.push_back({-g.X, -(shape.HeightB + g.Y)});  // B above A
    }
    if (grid.Across && grid.Down) {
        // Corner neighbours: a step across and a step down, the piece
        // between them as high as the one beside it in its row and as wide
        // as the one above or below it in its column.
        const Offset g = *grid.Across, d = *grid.Down;
        places.push_back({shape.WidthA + g.X + d.X, shape.HeightA + g.Y + d.Y});  // B right of A and below
        places.push_back({-(shape.WidthB + g.X + d.X), -(shape.HeightB + g.Y + d.Y)});  // left and above
        places.push_back({shape.WidthA + g.X - d.X, g.Y - shape.HeightB - d.Y});  // right and above
        places.push_back({-(shape.WidthB + g.X - d.X), shape.HeightA + d.Y - g.Y});  // left and below
    }
    std::optional<Offset> nearest;
    for (Offset p : places)
        if (Apart(p, shape.Shift) <= reach && (!nearest || Apart(p, shape.Shift) < Apart(*nearest, shape.Shift)))
            nearest = p;
    return nearest;
}

bool GridPlaceHolds(double atGrid, int64_t compared, double best, bool bestNearGrid) {
    // Unrelated detail at one given offset agrees by chance with a spread of
    // about 1/sqrt(pixels / a few); this is some three and a half of those.
    constexpr double kChanceAtOnePlace = 3.5;
    constexpr double kLeast = 0.25;
    if (compared <= 0 || atGrid < kLeast || atGrid * std::sqrt(double(compared)) < kChanceAtOnePlace) return false;
    return atGrid >= best - (bestNearGrid ? 0.2 : 0.1);
}
