#include "align/overlapmatch.h"

#include "align/greyreduce.h"
#include "align/phasecorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Phase correlation peaks followed up: a repeated pattern shows several of
// nearly one height, and each must be seen to call it ambiguous.
constexpr int kPeaksFollowed = 16;
// Where the overlap is a thin part of strips as wide as the search, its
// peak may lie lower: while nothing agrees this well, this many more are
// followed (each costs a climb over a large overlap, so not always).
constexpr int kPeaksWhenUnsure = 64;
constexpr double kWellEnough = 0.5;

// The coarse stage: of the offsets the reduced strips agree at, those
// within this of the best are looked at again at full size (at most this
// many): a repeated pattern's second answer must be among them to be seen.
constexpr double kCoarseMargin = 0.25;
constexpr int kMostRefined = 8;

bool Inside(const Box& window, Offset at) {
    return at.X >= window.X0 && at.X < window.X1 && at.Y >= window.Y0 && at.Y < window.Y1;
}

int64_t DivideDown(int64_t v, int64_t by) { return v >= 0 ? v / by : -((-v + by - 1) / by); }
int64_t DivideUp(int64_t v, int64_t by) { return -DivideDown(-v, by); }

// By how much the strips are reduced for the coarse stage: by 4 where
// they are large and the search wide, by 2 where they are middling, not at
// all where few pixels or few offsets are in question (the stage would
// save little and a reduced thin overlap holds too little to go by).
int CoarseFactor(const GreyImage& a, const GreyImage& b, const Box& window) {
    const int64_t side = std::min({a.Area.Width(), a.Area.Height(), b.Area.Width(), b.Area.Height()});
    const int64_t reach = std::max(window.Width(), window.Height()) / 2;
    if (side >= 256 && reach >= 32) return 4;
    if (side >= 96 && reach >= 8) return 2;
    return 1;
}

// The offsets the phase correlation's peaks stand for (first to last
// peak), inside the window.
std::vector<Offset> PeakOffsets(const PhaseSurface& surface, const GreyImage& a, const GreyImage& b, const Box& window,
                                size_t first, size_t last) {
    std::vector<Offset> offsets;
    for (size_t p = first; p < std::min(last, surface.Peaks.size()); ++p) {
        const PhasePeak& peak = surface.Peaks[p];
        // b's pixel u + t shows a's pixel u: B lies at a's corner minus b's
        // corner minus t, t being known only modulo the transform's size.
        for (int wrapY : {0, 1})
            for (int wrapX : {0, 1}) {
                const int64_t tx = peak.Dx - wrapX * surface.Columns, ty = peak.Dy - wrapY * surface.Rows;
                const Offset at{a.Area.X0 - b.Area.X0 - tx, a.Area.Y0 - b.Area.Y0 - ty};
                if (Inside(window, at)) offsets.push_back(at);
            }
    }
    return offsets;
}

// The overlap's correlation at offsets within a window, each computed once,
// and climbs from a seed to the best offset around it.
class OverlapSurface {
public:
    OverlapSurface(const GreyImage& a, const GreyImage& b, const Box& window) : a_(a), b_(b), window_(window) {}

    double Score(Offset at) {
        const auto key = std::make_pair(at.X, at.Y);
        const auto found = scores_.find(key);
        if (found != scores_.end()) return found->second;
        const double s = Inside(window_, at) ? OverlapCorrelation(a_, b_, at) : -2;
        scores_.emplace(key, s);
        return s;
    }

    // Below -1 when the seed's overlap is too small to compare.
    std::pair<Offset, double> Climb(Offset at) {
        double here = Score(at);
        if (here < -1) return {at, here};
        for (;;) {
            Offset next = at;
            double best = here;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Offset step{at.X + dx, at.Y + dy};
                    const double s = (dx || dy) ? Score(step) : -2;
                    if (s > best) best = s, next = step;
                }
            if (next == at) return {at, here};
            at = next, here = best;
        }
    }

private:
    const GreyImage& a_;
    const GreyImage& b_;
    Box window_;
    std::map<std::pair<int64_t, int64_t>, double> scores_;
};

// The best of the climbed tops, and the best clearly apart from it.
OffsetMatch FromTops(const GreyImage& a, const GreyImage& b, const std::vector<std::pair<Offset, double>>& tops) {
    OffsetMatch match;
    if (tops.empty()) return match;
    match.Tried = true;
    for (const auto& [at, s] : tops)
        if (s > match.Score) match.Score = s, match.At = at;
    for (const auto& [at, s] : tops)
        if (std::llabs(at.X - match.At.X) >= kDistinctPeaks || std::llabs(at.Y - match.At.Y) >= kDistinctPeaks)
            match.Second = std::max(match.Second, s);
    OverlapCorrelation(a, b, match.At, &match.Flat, &match.Spread);
    match.Compared = a.Area.Meet(b.Area.Moved(match.At)).Area();
    return match;
}

// Every pair's search at full size: the phase correlation's peaks climbed
// one by one, more of them for a hard search while nothing agrees well.
OffsetMatch FullSize(const GreyImage& a, const GreyImage& b, const Box& window, Offset current, bool searchHard) {
    std::vector<Offset> seeds;
    if (Inside(window, current)) seeds.push_back(current);
    const PhaseSurface surface = PhaseCorrelate(a, b, searchHard ? kPeaksWhenUnsure : kPeaksFollowed);
    const std::vector<Offset> first = PeakOffsets(surface, a, b, window, 0, kPeaksFollowed);
    seeds.insert(seeds.end(), first.begin(), first.end());
    const size_t firstSeeds = seeds.size();
    const std::vector<Offset> more = PeakOffsets(surface, a, b, window, kPeaksFollowed, surface.Peaks.size());
    seeds.insert(seeds.end(), more.begin(), more.end());

    OverlapSurface overlap(a, b, window);
    std::vector<std::pair<Offset, double>> tops;
    double bestTop = -2;
    for (size_t k = 0; k < seeds.size(); ++k) {
        if (k == firstSeeds && bestTop >= kWellEnough) break;
        const auto top = overlap.Climb(seeds[k]);
        if (top.second < -1) continue;
        tops.push_back(top);
        bestTop = std::max(bestTop, top.second);
    }
    return FromTops(a, b, tops);
}

// The coarse stage: the phase correlation and every climb on the strips
// reduced by factor, then only the best few tops climbed again at full
// size from where the reduced ones put them. Seeds whose overlap is too
// thin to compare reduced go straight to full size.
OffsetMatch Coarse(const GreyImage& a, const GreyImage& b, const Box& window, Offset current, bool searchHard,
                   int factor) {
    const GreyImage ra = Reduced(a, factor), rb = Reduced(b, factor);
    if (ra.Pixels.empty() || rb.Pixels.empty()) return {};
    const Box reducedWindow{DivideDown(window.X0, factor), DivideDown(window.Y0, factor),
                            DivideUp(window.X1, factor), DivideUp(window.Y1, factor)};
    const PhaseSurface surface = PhaseCorrelate(ra, rb, searchHard ? kPeaksWhenUnsure : kPeaksFollowed);
    const std::vector<Offset> coarseSeeds = PeakOffsets(surface, ra, rb, reducedWindow, 0, surface.Peaks.size());

    std::vector<Offset> seeds;
    if (Inside(window, current)) seeds.push_back(current);
    auto full = [&](Offset reduced) {
        const Offset at{reduced.X * factor, reduced.Y * factor};
        return Offset{std::clamp(at.X, window.X0, window.X1 - 1), std::clamp(at.Y, window.Y0, window.Y1 - 1)};
    };
    OverlapSurface reducedOverlap(ra, rb, reducedWindow);
    std::vector<std::pair<Offset, double>> coarseTops;
    for (Offset seed : coarseSeeds) {
        const auto top = reducedOverlap.Climb(seed);
        if (top.second < -1)
            seeds.push_back(full(seed));
        else
            coarseTops.push_back(top);
    }
    std::stable_sort(coarseTops.begin(), coarseTops.end(),
                     [](const auto& p, const auto& q) { return p.second > q.second; });
    std::vector<Offset> refined;
    for (const auto& [at, s] : coarseTops) {
        if (s < coarseTops.front().second - kCoarseMargin || int(refined.size()) == kMostRefined) break;
        if (std::find(refined.begin(), refined.end(), at) == refined.end()) refined.push_back(at);
    }
    for (Offset at : refined) seeds.push_back(full(at));

    OverlapSurface overlap(a, b, window);
    std::vector<std::pair<Offset, double>> tops;
    for (Offset seed : seeds) {
        const auto top = overlap.Climb(seed);
        if (top.second >= -1) tops.push_back(top);
    }
    return FromTops(a, b, tops);
}

}  // namespace

double OverlapCorrelation(const GreyImage& a, const GreyImage& b, Offset at, bool* flat, double* spread) {
    const Box common = a.Area.Meet(b.Area.Moved(at));
    if (common.Width() < kThinnestOverlap || common.Height() < kThinnestOverlap || common.Area() < kLeastOverlapPixels)
        return -2;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int64_t y = common.Y0; y < common.Y1; ++y) {
        const float* pa = a.Row(y) + (common.X0 - a.Area.X0);
        const float* pb = b.Row(y - at.Y) + (common.X0 - at.X - b.Area.X0);
        // Per row in single precision (at most a few thousand values of
        // 0-255), summed in double; in lanes, each summing every eighth
        // pixel, so the compiler can add several pixels at once (it may not
        // reorder one running sum of floats by itself).
        constexpr int kLanes = 8;
        float ra[kLanes] = {}, rb[kLanes] = {}, raa[kLanes] = {}, rbb[kLanes] = {}, rab[kLanes] = {};
        const int64_t width = common.Width();
        int64_t x = 0;
        for (; x + kLanes <= width; x += kLanes)
            for (int l = 0; l < kLanes; ++l) {
                const float u = pa[x + l], v = pb[x + l];
                ra[l] += u, rb[l] += v, raa[l] += u * u, rbb[l] += v * v, rab[l] += u * v;
            }
        for (int l = 0; x < width; ++x, ++l) {
            const float u = pa[x], v = pb[x];
            ra[l] += u, rb[l] += v, raa[l] += u * u, rbb[l] += v * v, rab[l] += u * v;
        }
        for (int l = 0; l < kLanes; ++l) sa += ra[l], sb += rb[l], saa += raa[l], sbb += rbb[l], sab += rab[l];
    }
    const double n = double(common.Area());
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n, cov = sab - sa * sb / n;
    const double least = kFlatSpread * kFlatSpread * n;
    const bool isFlat = va < least || vb < least;
    if (flat) *flat = isFlat;
    if (spread) *spread = std::sqrt(std::max(0.0, std::max(va, vb)) / n);
    if (isFlat) return 0;
    return cov / std::sqrt(va * vb);
}

OffsetMatch MatchOverlap(const GreyImage& a, const GreyImage& b, const Box& window, Offset current, bool searchHard) {
    if (a.Pixels.empty() || b.Pixels.empty()) return {};
    // Reduced first where that saves much. A hard search (a thin overlap
    // may hide in strips as wide as the search) that finds nothing well
    // reduced is made again at full size.
    const int factor = CoarseFactor(a, b, window);
    if (factor > 1) {
        const OffsetMatch coarse = Coarse(a, b, window, current, searchHard, factor);
        if (coarse.Tried && (coarse.Score >= kWellEnough || !searchHard)) return coarse;
    }
    return FullSize(a, b, window, current, searchHard);
}
