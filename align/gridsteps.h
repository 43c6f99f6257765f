#pragma once
// Pieces cut from one page (edge to edge, as the cutter makes them) or
// scanned with one margin sit on a grid: each right neighbour's left edge
// lies the same way from the piece's right edge, each lower neighbour's top
// the same way from its bottom. Where most of the sure pairs of a map say
// so, that grid is a place known beforehand for the pairs that are not sure
// on their own; where the pairs say nothing of the kind (sheets put down
// anyhow), there is no grid and nothing is presumed.

#include "align/box.h"

#include <optional>
#include <vector>

// A pair of neighbours as measured: B's corner less A's, and their sizes.
struct PairShape {
    Offset Shift;
    int64_t WidthA = 0, HeightA = 0, WidthB = 0, HeightB = 0;
};

struct GridSteps {
    // Where a right neighbour's top-left corner lies from the piece's
    // top-right corner (0, 0 edge to edge; -margin, 0 for a margin scanned
    // twice); likewise a lower neighbour's from the bottom-left corner.
    std::optional<Offset> Across, Down;
};

// Whether B lies beside A (or above or below it) along at least half the
// shorter edge, not corner to corner.
bool FacingAlongASide(const PairShape& shape);

// The grid the agreed pairs form (side neighbours only), on each axis only
// where most of them (and enough of them) agree on it.
GridSteps FindGridSteps(const std::vector<PairShape>& agreed);

// B's shift from A if the two are grid neighbours, side by side or corner
// to corner: the grid place nearest to where B lies now (shape.Shift), if
// within reach on both axes.
std::optional<Offset> GridShift(const GridSteps& grid, const PairShape& shape, int64_t reach);

// Whether a pair's agreement at its grid place (score over compared pixel
// pairs) is believed, beside the best it found anywhere within reach
// (best; bestNearGrid: that best lies within a couple of pixels of the grid
// place, a shoulder of the same peak). One place tested needs less than the
// best of hundreds, but more than chance; and a clearly better place
// elsewhere outweighs the grid.
bool GridPlaceHolds(double atGrid, int64_t compared, double best, bool bestNearGrid);
