#pragma once
// Pieces cut edge to edge from one sheet (as the cutter makes them): nothing
// is shared, but each side continues the other across the seam. The pieces
// touch; the offset along the seam is where the two sides, each carried on
// to the seam from its two edge lines and less its mean along the seam (so
// shading and a ramp cannot agree at every offset), agree best. On a soft
// picture (a small photograph of the earth) one edge line each side holds
// little more than the scanner's grain, and a slanting coast sits a pixel
// apart in the two; carried to one line, the two sides meet.

#include "align/greyimage.h"
#include "align/offsetmatch.h"

// The sizes of the two whole pictures, and where B is now (in A's pixels).
struct SeamPieces {
    int64_t WidthA = 0, HeightA = 0, WidthB = 0, HeightB = 0;
    Offset Current;
};

// a: part of picture A, b: part of picture B (grey, not detail), each in its
// picture's own pixels, holding their two edge lines near the seam. window: B's offsets to try
// (half-open). A seam is tried on a side only where the pieces face each
// other now along at least half the shorter edge (so a corner neighbour is
// no seam), and only at offsets that keep that much of it.
OffsetMatch MatchSeam(const GreyImage& a, const GreyImage& b, const SeamPieces& pieces, const Box& window);
