/*
 * Ties output pixels of a scaled axis to source pixels and their weights, in integers. ZoomAxis
 * works out each answer by division. ZoomShares asks a short ZoomAxis for one repeating period,
 * then looks weights up by remainder; the real length only cuts the counts, and so the totals.
 */
#include "export/zoomaxis.h"

#include <algorithm>
#include <numeric>

ZoomAxis::ZoomAxis(int64_t sourceLength, int percent)
    : source_(sourceLength), output_((sourceLength * percent + 99) / 100), percent_(percent) {}

int64_t ZoomAxis::SourceBegin(int64_t first) const {
    if (!Reduces()) return Nearest(first);
    return first * 100 / percent_;
}

int64_t ZoomAxis::SourceEnd(int64_t last) const {
    if (last <= 0) return 0;
    if (!Reduces()) return Nearest(last - 1) + 1;
    return std::min(source_, (last * 100 + percent_ - 1) / percent_);
}

// Rounding the output length up can put the last centre past the source: length 1 at 150 % gives 2
// pixels, and pixel 1 computes 150 / 150 = 1, held to 0.
int64_t ZoomAxis::Nearest(int64_t i) const { return std::min(source_ - 1, (i * 100 + 50) / percent_); }

int ZoomAxis::Share(int64_t s, int64_t i) const {
    if (s < 0 || s >= source_) return 0;
    // In units of 1/percent of a source pixel, source pixel s spans
    // [s * p, s * p + p) and output pixel i spans [100 i, 100 i + 100).
    const int64_t from = std::max(s * percent_, i * 100);
    const int64_t to = std::min(s * percent_ + percent_, i * 100 + 100);
    return to > from ? int(to - from) : 0;
}

ZoomShares::ZoomShares(const ZoomAxis& axis) : sourceLength_(axis.SourceLength()) {
    const int percent = axis.Percent();
    const int common = std::gcd(percent, 100);
    period_ = percent / common;
    sourcePeriod_ = 100 / common;
    // The pattern is taken from an axis long enough to hold one whole period.
    const ZoomAxis whole(sourcePeriod_ + 1, percent);
    // At 30 % the period is 3 output for 10 source pixels; pixel 0 gets 30, 30, 30, 10.
    for (int64_t i = 0; i < period_; ++i) {
        const int64_t begin = whole.SourceBegin(i), end = whole.SourceEnd(i + 1);
        first_.push_back(begin);
        offset_.push_back(shares_.size());
        count_.push_back(int(end - begin));
        for (int64_t s = begin; s < end; ++s) shares_.push_back(uint8_t(whole.Share(s, i)));
    }
}

int ZoomShares::Count(int64_t i) const {
    // Length 5 at 30 %: pixel 1 starts at 3 with 4 shares in the pattern, but 2 source pixels are
    // left, so Total is 20 + 30 = 50.
    const int64_t left = sourceLength_ - First(i);
    return int(std::min<int64_t>(count_[size_t(i % period_)], std::max<int64_t>(left, 0)));
}

uint32_t ZoomShares::Total(int64_t i) const {
    const uint8_t* shares = Of(i);
    uint32_t total = 0;
    for (int k = 0, count = Count(i); k < count; ++k) total += shares[k];
    return total;
}
