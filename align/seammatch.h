#pragma once
// Pieces cut edge to edge from one sheet (as the cutter makes them): nothing
// is shared, but the line of pixels each side of the seam continues the
// other's. The pieces touch; the offset along the seam is where the two
// lines agree best. The pictures given are detail (greydetail.h), so a
// smooth ramp cannot agree at every offset.

#include "align/greyimage.h"
#include "align/offsetmatch.h"

// The sizes of the two whole pictures, and where B is now (in A's pixels).
struct SeamPieces {
    int64_t WidthA = 0, HeightA = 0, WidthB = 0, HeightB = 0;
    Offset Current;
};

// a: part of picture A, b: part of picture B, each in its picture's own
// pixels, holding their edge lines near the seam. window: B's offsets to try
// (half-open). A seam is tried on a side only where the pieces face each
// other now along at least half the shorter edge (so a corner neighbour is
// no seam), and only at offsets that keep that much of it.
OffsetMatch MatchSeam(const GreyImage& a, const GreyImage& b, const SeamPieces& pieces, const Box& window);
