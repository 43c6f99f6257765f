#include "align/overlapmatch.h"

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

bool Inside(const Box& window, Offset at) {
    return at.X >= window.X0 && at.X < window.X1 && at.Y >= window.Y0 && at.Y < window.Y1;
}

}  // namespace

double OverlapCorrelation(const GreyImage& a, const GreyImage& b, Offset at, bool* flat) {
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
    const double spread = kFlatSpread * kFlatSpread * n;
    const bool isFlat = va < spread || vb < spread;
    if (flat) *flat = isFlat;
    if (isFlat) return 0;
    return cov / std::sqrt(va * vb);
}

OffsetMatch MatchOverlap(const GreyImage& a, const GreyImage& b, const Box& window, Offset current, bool searchHard) {
    OffsetMatch match;
    if (a.Pixels.empty() || b.Pixels.empty()) return match;

    std::vector<Offset> seeds;
    if (Inside(window, current)) seeds.push_back(current);
    const PhaseSurface surface = PhaseCorrelate(a, b, searchHard ? kPeaksWhenUnsure : kPeaksFollowed);
    size_t firstSeeds = seeds.size();
    for (size_t p = 0; p < surface.Peaks.size(); ++p) {
        const PhasePeak& peak = surface.Peaks[p];
        if (int(p) == kPeaksFollowed) firstSeeds = seeds.size();
        // b's pixel u + t shows a's pixel u: B lies at a's corner minus b's
        // corner minus t, t being known only modulo the transform's size.
        for (int wrapY : {0, 1})
            for (int wrapX : {0, 1}) {
                const int64_t tx = peak.Dx - wrapX * surface.Columns, ty = peak.Dy - wrapY * surface.Rows;
                const Offset at{a.Area.X0 - b.Area.X0 - tx, a.Area.Y0 - b.Area.Y0 - ty};
                if (Inside(window, at)) seeds.push_back(at);
            }
    }

    // Each seed climbs to the best offset around it.
    std::map<std::pair<int64_t, int64_t>, double> scores;
    auto score = [&](Offset at) {
        const auto key = std::make_pair(at.X, at.Y);
        const auto found = scores.find(key);
        if (found != scores.end()) return found->second;
        const double s = Inside(window, at) ? OverlapCorrelation(a, b, at) : -2;
        scores.emplace(key, s);
        return s;
    };
    if (int(surface.Peaks.size()) <= kPeaksFollowed) firstSeeds = seeds.size();
    std::vector<std::pair<Offset, double>> tops;
    double bestTop = -2;
    for (size_t k = 0; k < seeds.size(); ++k) {
        if (k == firstSeeds && bestTop >= kWellEnough) break;
        Offset at = seeds[k];
        double here = score(at);
        if (here < -1) continue;
        for (;;) {
            Offset next = at;
            double best = here;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Offset step{at.X + dx, at.Y + dy};
                    const double s = (dx || dy) ? score(step) : -2;
                    if (s > best) best = s, next = step;
                }
            if (next == at) break;
            at = next, here = best;
        }
        tops.emplace_back(at, here);
        bestTop = std::max(bestTop, here);
    }
    if (tops.empty()) return match;

    match.Tried = true;
    for (const auto& [at, s] : tops)
        if (s > match.Score) match.Score = s, match.At = at;
    for (const auto& [at, s] : tops)
        if (std::llabs(at.X - match.At.X) >= kDistinctPeaks || std::llabs(at.Y - match.At.Y) >= kDistinctPeaks)
            match.Second = std::max(match.Second, s);
    OverlapCorrelation(a, b, match.At, &match.Flat);
    match.Compared = a.Area.Meet(b.Area.Moved(match.At)).Area();
    return match;
}
