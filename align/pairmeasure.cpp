#include "align/pairmeasure.h"

#include "align/greydetail.h"
#include "align/overlapmatch.h"
#include "align/picturegrey.h"
#include "align/seammatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Of a long overlap only this much (on each axis, about its middle) is
// read and compared: enough to be sure, and it bounds the memory a pair
// takes whatever the pictures' size.
constexpr int64_t kLongestStrip = 1024;

Box Capped(const Box& box) {
    Box capped = box;
    if (box.Width() > kLongestStrip) {
        capped.X0 = box.X0 + (box.Width() - kLongestStrip) / 2;
        capped.X1 = capped.X0 + kLongestStrip;
    }
    if (box.Height() > kLongestStrip) {
        capped.Y0 = box.Y0 + (box.Height() - kLongestStrip) / 2;
        capped.Y1 = capped.Y0 + kLongestStrip;
    }
    return capped;
}

}  // namespace

bool WithinReach(const PairPiece& a, const PairPiece& b, int radius) {
    const Box boxA = Box::At(a.At, a.Width, a.Height).Grown(int64_t(radius) + 1);
    return !boxA.Meet(Box::At(b.At, b.Width, b.Height)).Empty();
}

PairMeasure MeasurePairAt(const PairPiece& a, const PairPiece& b, Offset shift, const PairRules& rules) {
    PairPiece placed = b;
    placed.At = a.At + shift;
    PairRules exact = rules;
    exact.Radius = 0;
    return MeasurePair(a, placed, exact);
}

PairMeasure MeasurePair(const PairPiece& a, const PairPiece& b, const PairRules& rules) {
    PairMeasure result;
    // Everything in A's pixels: A at the origin, B now at current.
    const Offset current = b.At - a.At;
    // A few lines each side at least: a seam is compared as each side
    // carries it on across (seammatch.h).
    const int64_t reach = std::max<int64_t>(int64_t(rules.Radius) + 1, 6);
    const Box wholeA = Box::At({}, a.Width, a.Height);
    const Box wholeB = Box::At({}, b.Width, b.Height);
    // A's pixels that B can meet anywhere in the window, one line more for
    // the seam; B's pixels that can meet those.
    const Box stripA = Capped(wholeA.Meet(wholeB.Moved(current).Grown(reach)));
    if (stripA.Empty()) return result;
    const Box stripB = wholeB.Meet(stripA.Grown(reach).Moved(Offset{} - current));
    if (stripB.Empty()) return result;

    GreyImage greyA, greyB;
    if (!ReadGreyArea(a.Path, stripA, greyA)) {
        result.Verdict = PairVerdict::UnreadableA;
        return result;
    }
    if (!ReadGreyArea(b.Path, stripB, greyB)) {
        result.Verdict = PairVerdict::UnreadableB;
        return result;
    }

    const Box window{current.X - rules.Radius, current.Y - rules.Radius, current.X + rules.Radius + 1,
                     current.Y + rules.Radius + 1};
    auto sure = [&](const OffsetMatch& m) {
        return m.Tried &&
               m.Score >= std::max(rules.Threshold, kChance / std::sqrt(double(std::max<int64_t>(m.Compared, 1)))) &&
               m.Second <= m.Score - rules.AmbiguityMargin;
    };
    const OffsetMatch seam = MatchSeam(greyA, greyB, {a.Width, a.Height, b.Width, b.Height, current}, window);
    // Pieces facing along a side (along at least half the shorter edge)
    // whose seam says nothing sure may overlap thinly: the overlap is
    // searched harder for them.
    auto facing = [](int64_t from, int64_t lengthA, int64_t lengthB) {
        return std::min(lengthA, from + lengthB) - std::max<int64_t>(0, from) >= std::min(lengthA, lengthB) / 2;
    };
    const bool side = facing(current.X, a.Width, b.Width) || facing(current.Y, a.Height, b.Height);
    const OffsetMatch overlap = MatchOverlap(Detail(greyA), Detail(greyB), window, current, side && !sure(seam));
    if (!overlap.Tried && !seam.Tried) return result;
    // A copy (compared on detail) agrees better than a continuation seen
    // as a seam, and a continuation better than a copy of other pixels:
    // the higher score tells which they are.
    const bool useSeam = seam.Tried && (!overlap.Tried || seam.Score > overlap.Score);
    const OffsetMatch& best = useSeam ? seam : overlap;
    result.Shift = best.At;
    result.Confidence = best.Score;
    result.Seam = useSeam;
    result.Compared = best.Compared;
    result.Spread = best.Spread;
    if (best.Score < std::max(rules.Threshold, kChance / std::sqrt(double(std::max<int64_t>(best.Compared, 1)))))
        result.Verdict = overlap.Flat || seam.Flat ? PairVerdict::Flat : PairVerdict::Weak;
    else if (!sure(best))
        result.Verdict = PairVerdict::Ambiguous;
    else
        result.Verdict = PairVerdict::Agreed;
    return result;
}
