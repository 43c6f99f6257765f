#pragma once
// Measuring two neighbouring pieces: where B lies relative to A once their
// pixels agree, found near where it lies now, as an overlap or as a seam,
// whichever agrees better. Reads only the strips of each file that can meet
// the other. Safe from several threads at once.

#include "align/box.h"

#include <string>

struct PairPiece {
    std::string Path;  // the picture file (1251)
    Offset At;  // its top-left corner on the map
    int Width = 0;
    int Height = 0;
};

enum class PairVerdict {
    Agreed,  // Shift found, confidence at or above the threshold
    NoContact,  // no offset within reach lets them overlap or meet at a seam
    UnreadableA,  // A's file (or the strip needed) cannot be read
    UnreadableB,
    Flat,  // the pixels that would meet are nearly one grey
    Ambiguous,  // another offset agrees nearly as well
    Weak,  // the best agreement is below the threshold
};

struct PairMeasure {
    PairVerdict Verdict = PairVerdict::NoContact;
    Offset Shift;  // B's corner minus A's corner, where they agree best
    double Confidence = 0;  // the correlation there
    bool Seam = false;  // found as pieces meeting edge to edge
    int64_t Compared = 0;  // pixel pairs the confidence is over
    double Spread = 0;  // how varied the more varied side is there (offsetmatch.h)
};

struct PairRules {
    int Radius = 64;  // B is looked for this far (on each axis) from where it lies
    double Threshold = 0.5;  // least confidence accepted
    // A second answer scoring within this of the best makes the pair
    // ambiguous.
    double AmbiguityMargin = 0.05;
};

PairMeasure MeasurePair(const PairPiece& a, const PairPiece& b, const PairRules& rules);

// How well A and B agree with B's corner exactly shift from A's, and
// nowhere else: a place known beforehand (the grid the other pieces form)
// tested on its own. The verdict holds it to the same rules as a search.
PairMeasure MeasurePairAt(const PairPiece& a, const PairPiece& b, Offset shift, const PairRules& rules);

// Whether two pieces are near enough for MeasurePair to find contact: their
// rectangles less than radius + 1 apart on both axes.
bool WithinReach(const PairPiece& a, const PairPiece& b, int radius);
