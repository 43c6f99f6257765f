#pragma once
// What comparing two pictures at many offsets found: the best offset, how
// well they agree there, and how well at the best offset clearly apart from
// it (a repeated pattern agrees nearly as well at both).

#include "align/box.h"

struct OffsetMatch {
    bool Tried = false;  // some offset in the window could be compared at all
    Offset At;  // B's position in A's pixels
    double Score = -1;  // the correlation there, -1 to 1
    double Second = -1;  // the best score at least kDistinctPeaks pixels from At
    bool Flat = false;  // the best offset's pixels are nearly one grey
    // How much the more varied side's pixels compared at the best offset
    // spread (a standard deviation, grey levels): a scanner's grain alone
    // spreads a few levels.
    double Spread = 0;
    int64_t Compared = 0;  // how many pixel pairs the best score is over
};

// Unrelated detail agrees by chance, the more the fewer pixels are compared
// and the more offsets are tried: neighbouring detail pixels go together (a
// few share each feature), and the best of a few hundred offsets lies some
// four standard deviations out. A score below kChance / sqrt(Compared) is no
// evidence, whatever the threshold.
constexpr double kChance = 7.0;

// Two peaks this far apart (in pixels, on either axis) are two answers, not
// one peak's shoulders.
constexpr int kDistinctPeaks = 3;

// Pixels whose detail (greydetail.h) spreads less than this (a standard
// deviation, in grey levels of 255) have nothing to align by.
constexpr double kFlatSpread = 1.0;
