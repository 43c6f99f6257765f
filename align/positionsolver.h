#pragma once
// Positions of many pieces from the measured offsets between neighbours,
// solved together: the most confident links place each group (a spanning
// tree), weighted least squares over all links spreads what is left, and a
// link that disagrees with the rest is dropped and the rest solved again.
// One piece of each group stays where it is.

#include "align/box.h"

#include <vector>

struct Link {
    int A = 0, B = 0;  // pieces
    Offset Shift;  // B's position minus A's, as measured
    double Weight = 1;  // how much to trust it, above 0
};

struct SolvedPositions {
    std::vector<Offset> At;  // every piece's position, whole pixels
    // The piece each one's group is held by (itself for a piece without a
    // link that stayed).
    std::vector<int> HeldBy;
    std::vector<bool> Kept;  // per link: used in the end
};

// current: every piece's position now. held: the piece kept where it is in
// its group; every other group keeps its first piece (lowest index). A link
// whose result is more than a pixel and a half off what it measured, and
// among the worst, is dropped.
SolvedPositions SolvePositions(const std::vector<Offset>& current, int held, const std::vector<Link>& links);
