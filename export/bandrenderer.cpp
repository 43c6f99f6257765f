/*
 * Fills output bands from composed map rows. Next picks the coming run of output rows, tells the
 * compositor which source rows they draw on, then takes one of three routes: composing straight
 * into the band at 100 percent, copying nearest pixels to enlarge, or averaging by shares to
 * reduce. The two zooming routes get their rows through ForEachSourceRow, which composes them in
 * pieces of sourceRows_. made_ alone holds the position, so bands come strictly in sequence, and
 * the scratch vectors are kept as members for reuse from band to band.
 */
#include "export/bandrenderer.h"

#include <algorithm>

namespace {

// The band rows that a budget holds, one at least.
int RowsWithin(size_t budget, size_t rowBytes, int64_t most) {
    // A budget of 32 MiB and rows of 4000 bytes give 8388 rows, or fewer if the picture is lower.
    // A row larger than the budget divides to 0 and is raised to 1, so progress is still made. The
    // upper bound is raised to 1 too, because std::clamp needs its bounds in order.
    return int(std::clamp<int64_t>(int64_t(budget / std::max<size_t>(rowBytes, 1)), 1, std::max<int64_t>(most, 1)));
}

// Rounded to the nearest, halves up.
uint32_t Quotient(uint32_t sum, uint32_t total) { return (2 * sum + total) / (2 * total); }

}  // namespace

// Members are built in the order the header declares them, so rows_ must stay declared before
// compositor_, which is handed it here.
BandRenderer::BandRenderer(const std::vector<PlacedPicture>& pictures, const MapRectangle& area, int percent,
                           uint32_t background, BandCompositor::Direction direction, const BandLimits& limits)
    : x_(area.Width, percent), y_(area.Height, percent), rows_(limits.KeptBytes),
      compositor_(pictures, area, background, direction, rows_), direction_(direction) {
    const size_t width = size_t(Width());
    // A reducing band also keeps four sums a pixel.
    const size_t perPixel = x_.Reduces() ? 4 + 16 : 4;
    bandRows_ = RowsWithin(limits.OutputBytes, width * perPixel, Height());
    sourceRows_ = RowsWithin(limits.SourceBytes, size_t(area.Width) * 4, area.Height);
    // Every row uses the same column mapping, so it is worked out once here instead of for each
    // pixel.
    if (!x_.Reduces() && percent != 100) {
        columns_.resize(width);
        for (size_t i = 0; i < width; ++i) columns_[i] = size_t(x_.Nearest(int64_t(i)));
    }
}

bool BandRenderer::Next(OutputBand& band) {
    if (made_ >= Height()) return false;
    const int64_t height = Height();
    if (direction_ == BandCompositor::Direction::Down) {
        band.First = made_;
        band.Rows = int(std::min<int64_t>(bandRows_, height - made_));
    } else {
        // Upwards, the short band comes last, at the top: height 10 in bands of 4 gives First 6,
        // 2, 0 with 4, 4 and 2 rows.
        band.Rows = int(std::min<int64_t>(bandRows_, height - made_));
        band.First = height - made_ - band.Rows;
    }
    made_ += band.Rows;
    band.Pixels.resize(size_t(band.Rows) * size_t(Width()));
    const int64_t sourceFirst = y_.SourceBegin(band.First), sourceLast = y_.SourceEnd(band.First + band.Rows);
    // Announces the band's whole source range before the first Compose call, since the routes
    // below may compose it in several pieces.
    compositor_.BeginBand(sourceFirst, sourceLast);
    if (x_.Reduces()) Reduce(band);
    else if (x_.Percent() == 100) Compose1to1(band, sourceFirst);
    else Enlarge(band);
    return true;
}

void BandRenderer::Compose1to1(OutputBand& band, int64_t sourceFirst) {
    compositor_.Compose(sourceFirst, band.Rows, band.Pixels.data(), size_t(Width()));
}

// The pointer given to use is good only during that call: the next piece overwrites source_.
template <class Use>
void BandRenderer::ForEachSourceRow(int64_t first, int64_t last, Use use) {
    const size_t width = size_t(x_.SourceLength());
    for (int64_t piece = first; piece < last; piece += sourceRows_) {
        const int count = int(std::min<int64_t>(sourceRows_, last - piece));
        source_.resize(size_t(count) * width);
        compositor_.Compose(piece, count, source_.data(), width);
        for (int r = 0; r < count; ++r) use(piece + r, source_.data() + size_t(r) * width);
    }
}

void BandRenderer::Enlarge(OutputBand& band) {
    const size_t width = size_t(Width());
    // j lives outside the callback and only moves forward, so one source row fills all the output
    // rows that map to it. This relies on Nearest not decreasing as j grows.
    int64_t j = band.First;
    const int64_t end = band.First + band.Rows;
    ForEachSourceRow(y_.Nearest(band.First), y_.Nearest(end - 1) + 1, [&](int64_t row, const uint32_t* from) {
        for (; j < end && y_.Nearest(j) == row; ++j) {
            uint32_t* to = band.Pixels.data() + size_t(j - band.First) * width;
            for (size_t i = 0; i < width; ++i) to[i] = from[columns_[i]];
        }
    });
}

void BandRenderer::Reduce(OutputBand& band) {
    const size_t width = size_t(Width());
    const ZoomShares across(x_), down(y_);
    // Zeroed for each band because source rows are added into it; rowSums_ is merely sized, as
    // each source row overwrites it whole.
    sums_.assign(size_t(band.Rows) * width * 4, 0);
    rowSums_.resize(width * 4);
    const int64_t end = band.First + band.Rows;
    ForEachSourceRow(y_.SourceBegin(band.First), y_.SourceEnd(end), [&](int64_t row, const uint32_t* from) {
        // The row reduced across once, then added to each output row it is a part of.
        uint32_t* rowSum = rowSums_.data();
        const int64_t sourceWidth = x_.SourceLength();
        int64_t base = 0;
        // The shares repeat: each Period() output columns use up SourcePeriod() source pixels, so
        // base moves on by that much and the same tables serve again.
        for (size_t i = 0; i < width;) {
            for (int k = 0; k < across.Period() && i < width; ++k, ++i, rowSum += 4) {
                const int64_t start = base + across.FirstIn(k);
                const uint32_t* pixel = from + start;
                const uint8_t* shares = across.SharesIn(k);
                // The last column's span may reach past the map's right edge; clipping it keeps
                // the read inside the row.
                const int count = int(std::min<int64_t>(across.CountIn(k), sourceWidth - start));
                uint32_t a = 0, r = 0, g = 0, b = 0;
                for (int n = 0; n < count; ++n) {
                    const uint32_t p = pixel[n], share = shares[n];
                    a += share * (p >> 24), r += share * ((p >> 16) & 0xFF), g += share * ((p >> 8) & 0xFF),
                        b += share * (p & 0xFF);
                }
                rowSum[0] = a, rowSum[1] = r, rowSum[2] = g, rowSum[3] = b;
            }
            base += across.SourcePeriod();
        }
        // At 30 percent source row 3 spans 0.9 to 1.2 output rows, so the loop starts at row 0 and
        // goes on to row 1. The maximum skips a part that belongs to the band above.
        const int64_t firstOut = std::max(band.First, row * y_.Percent() / 100);
        for (int64_t j = firstOut; j < end; ++j) {
            const uint32_t share = uint32_t(y_.Share(row, j));
            // The output rows that a source row touches are consecutive, so the first zero share
            // ends them.
            if (share == 0) break;
            uint32_t* sum = sums_.data() + size_t(j - band.First) * width * 4;
            for (size_t k = 0; k < width * 4; ++k) sum[k] += share * rowSums_[k];
        }
    });
    // Totals of the columns, once a band rather than once a pixel.
    columnTotals_.resize(width);
    for (size_t i = 0; i < width; ++i) columnTotals_[i] = across.Total(int64_t(i));
    for (int j = 0; j < band.Rows; ++j) {
        const uint32_t rowTotal = down.Total(band.First + j);
        const uint32_t* sum = sums_.data() + size_t(j) * width * 4;
        uint32_t* to = band.Pixels.data() + size_t(j) * width;
        for (size_t i = 0; i < width; ++i, sum += 4) {
            // Half covered by an opaque picture of red 200, with both totals 100, a pixel has sums
            // of 1275000 for alpha and 1000000 for red. Alpha becomes 128 (127.5 rounded up) and
            // red 255 * 1000000 / 1275000 = 200, not darkened by the empty half.
            const uint32_t alpha = sum[0];
            // Nothing covers the pixel; leaving here also avoids dividing by zero below.
            if (alpha == 0) {
                to[i] = 0;
                continue;
            }
            // The colour is the mean over the covered part alone. All sums
            // stay below 2^32: shares add up to 100 each way, times 255.
            to[i] = Quotient(alpha, rowTotal * columnTotals_[i]) << 24 | Quotient(255 * sum[1], alpha) << 16 |
                    Quotient(255 * sum[2], alpha) << 8 | Quotient(255 * sum[3], alpha);
        }
    }
}
