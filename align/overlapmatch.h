#pragma once
// Pieces that overlap (sheets scanned with a margin in common): the offset at
// which the shared pixels agree best. Phase correlation proposes offsets;
// each is climbed to its local best by normalised cross-correlation over the
// overlap at full size, which brightness and contrast changes between scans
// do not disturb.

#include "align/greyimage.h"
#include "align/offsetmatch.h"

// An overlap thinner than this on either axis is not gone by: a few shared
// lines cannot tell a copy from a continuation, and some thin strip of
// unrelated pixels always agrees by chance.
constexpr int kThinnestOverlap = 8;
// Nor is a corner of fewer pixels than this.
constexpr int64_t kLeastOverlapPixels = 1024;

// a: part of picture A, b: part of picture B, each in its picture's own
// pixels. window: the offsets of B's top-left corner in A's pixels to try
// (half-open). current: B's offset now, tried besides the proposals.
// searchHard: the pieces face each other along a side and meet at no sure
// seam, so a thin overlap may hide below the first proposals: more are
// followed while nothing agrees well (for a corner neighbour, which seldom
// overlaps, or a sure seam, that would cost much and find little).
OffsetMatch MatchOverlap(const GreyImage& a, const GreyImage& b, const Box& window, Offset current,
                         bool searchHard = false);

// The normalised cross-correlation of a and b with B at offset at, over the
// pixels both hold; -2 when fewer than the overlap needs, 0 when one side is
// flat (flat is then set). spread: the more varied side's spread there.
double OverlapCorrelation(const GreyImage& a, const GreyImage& b, Offset at, bool* flat = nullptr,
                          double* spread = nullptr);
