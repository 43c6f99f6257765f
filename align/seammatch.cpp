#include "align/seammatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A seam shorter than this is too short to go by, whatever the pieces.
constexpr int64_t kShortestSeam = 32;

// One side's edge line along the seam: values and where they start (in the
// seam's own coordinate: A's pixels along the edge).
struct Line {
    int64_t Start = 0;
    std::vector<float> Values;
};

// Each side's lines nearest the seam are carried on to the seam itself: at
// each place along it, a straight line fitted across them and taken where
// the seam is, half a pixel beyond the edge line (two lines: more lean
// further on a curve than they gain on the grain). A feature crossing the
// seam at a slant sits a pixel or more apart in the two edge lines, but at
// one place on the seam.
constexpr int kSeamLines = 2;
// Along the seam each line is less its own mean over this many pixels each
// way: what is left is the shape of the seam, not the shading across it.
constexpr int64_t kAlongHalf = 16;

// One side's line at the seam: edge is the picture's edge line, inward the
// way into the picture.
Line TakeLine(const GreyImage& g, bool vertical, int64_t edge, int64_t inward) {
    Line line;
    const int64_t lo = vertical ? g.Area.X0 : g.Area.Y0, hi = vertical ? g.Area.X1 : g.Area.Y1;
    if (edge < lo || edge >= hi) return line;
    int lines = 0;
    while (lines < kSeamLines && edge + inward * lines >= lo && edge + inward * lines < hi) ++lines;
    // Least squares weights of the lines, at 0.5, 1.5, ... pixels from the
    // seam, for the fitted line's value at the seam.
    std::vector<double> weight(size_t(lines), 1.0 / lines);
    if (lines > 1) {
        const double mean = lines / 2.0;
        double spread = 0;
        for (int k = 0; k < lines; ++k) spread += (k + 0.5 - mean) * (k + 0.5 - mean);
        for (int k = 0; k < lines; ++k) weight[size_t(k)] = 1.0 / lines - mean * (k + 0.5 - mean) / spread;
    }
    const int64_t from = vertical ? g.Area.Y0 : g.Area.X0, to = vertical ? g.Area.Y1 : g.Area.X1;
    const int64_t n = to - from;
    std::vector<double> profile(static_cast<size_t>(n), 0.0), sums(static_cast<size_t>(n) + 1, 0.0);
    for (int k = 0; k < lines; ++k) {
        const int64_t at = edge + inward * k;
        for (int64_t i = from; i < to; ++i)
            profile[size_t(i - from)] += weight[size_t(k)] * (vertical ? g.At(at, i) : g.At(i, at));
    }
    for (int64_t i = 0; i < n; ++i) sums[size_t(i) + 1] = sums[size_t(i)] + profile[size_t(i)];
    line.Start = from;
    line.Values.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t a = std::max<int64_t>(0, i - kAlongHalf), b = std::min(n, i + kAlongHalf + 1);
        line.Values[size_t(i)] = float(profile[size_t(i)] - (sums[size_t(b)] - sums[size_t(a)]) / double(b - a));
    }
    return line;
}

struct Correlation {
    double Score = -2;  // -2: too short to compare
    bool Flat = false;
    double Spread = 0;
    int64_t Compared = 0;
};

// a's values against b's shifted by shift (b's index i meets a's index
// i + shift, both in the seam's coordinate), over [from, to).
Correlation Correlate(const Line& a, const Line& b, int64_t shift, int64_t from, int64_t to) {
    from = std::max({from, a.Start, b.Start + shift});
    to = std::min({to, a.Start + int64_t(a.Values.size()), b.Start + shift + int64_t(b.Values.size())});
    Correlation c;
    if (to - from < kShortestSeam) return c;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int64_t i = from; i < to; ++i) {
        const double u = a.Values[size_t(i - a.Start)], v = b.Values[size_t(i - shift - b.Start)];
        sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
    const double n = double(to - from);
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    const double least = kFlatSpread * kFlatSpread * n;
    c.Flat = va < least || vb < least;
    c.Spread = std::sqrt(std::max(va, vb) / n);
    c.Compared = to - from;
    c.Score = c.Flat ? 0 : (sab - sa * sb / n) / std::sqrt(va * vb);
    return c;
}

struct Side {
    bool Vertical;  // the seam runs down (B left or right of A)
    bool BAfter;  // B right of or below A
};

}  // namespace

OffsetMatch MatchSeam(const GreyImage& a, const GreyImage& b, const SeamPieces& p, const Box& window) {
    OffsetMatch match;
    for (const Side side : {Side{true, true}, Side{true, false}, Side{false, true}, Side{false, false}}) {
        // Across the seam B touches A; along it B may slide within the window.
        const int64_t across = side.Vertical ? (side.BAfter ? p.WidthA : -p.WidthB) : (side.BAfter ? p.HeightA : -p.HeightB);
        const int64_t acrossFrom = side.Vertical ? window.X0 : window.Y0, acrossTo = side.Vertical ? window.X1 : window.Y1;
        if (across < acrossFrom || across >= acrossTo) continue;
        const int64_t lengthA = side.Vertical ? p.HeightA : p.WidthA, lengthB = side.Vertical ? p.HeightB : p.WidthB;
        const int64_t alongNow = side.Vertical ? p.Current.Y : p.Current.X;
        const int64_t least = std::max(kShortestSeam, std::min(lengthA, lengthB) / 2);
        auto facing = [&](int64_t along) { return std::min(lengthA, along + lengthB) - std::max<int64_t>(0, along); };
        if (facing(alongNow) < least) continue;

        const int64_t edgeA = side.BAfter ? (side.Vertical ? p.WidthA : p.HeightA) - 1 : 0;
        const int64_t edgeB = side.BAfter ? 0 : (side.Vertical ? p.WidthB : p.HeightB) - 1;
        const Line lineA = TakeLine(a, side.Vertical, edgeA, side.BAfter ? -1 : 1),
                   lineB = TakeLine(b, side.Vertical, edgeB, side.BAfter ? 1 : -1);
        if (lineA.Values.empty() || lineB.Values.empty()) continue;

        const int64_t alongFrom = side.Vertical ? window.Y0 : window.X0, alongTo = side.Vertical ? window.Y1 : window.X1;
        std::vector<double> scores;
        std::vector<bool> flats;
        std::vector<double> spreads;
        std::vector<int64_t> compared;
        for (int64_t along = alongFrom; along < alongTo; ++along) {
            Correlation c;
            if (facing(along) >= least) c = Correlate(lineA, lineB, along, 0, lengthA);
            scores.push_back(c.Score);
            flats.push_back(c.Flat);
            spreads.push_back(c.Spread);
            compared.push_back(c.Compared);
        }
        // Local peaks of the scores along the seam.
        std::vector<size_t> peaks;
        for (size_t i = 0; i < scores.size(); ++i) {
            if (scores[i] < -1) continue;
            const bool left = i == 0 || scores[i - 1] <= scores[i];
            const bool right = i + 1 == scores.size() || scores[i + 1] < scores[i];
            if (left && right) peaks.push_back(i);
        }
        if (peaks.empty()) continue;
        size_t best = peaks.front();
        for (size_t i : peaks)
            if (scores[i] > scores[best]) best = i;
        double second = -1;
        for (size_t i : peaks)
            if (std::llabs(int64_t(i) - int64_t(best)) >= kDistinctPeaks) second = std::max(second, scores[i]);

        const int64_t along = alongFrom + int64_t(best);
        const Offset at = side.Vertical ? Offset{across, along} : Offset{along, across};
        if (!match.Tried || scores[best] > match.Score) {
            match.Tried = true;
            match.At = at;
            match.Score = scores[best];
            match.Second = second;
            match.Flat = flats[best];
            match.Spread = spreads[best];
            match.Compared = compared[best];
        }
    }
    return match;
}
