#pragma once
// One axis of an exported map's zoom, in exact integer arithmetic.
//
// At percent p the output is ceil(length * p / 100) pixels long, and output
// pixel i stands for the stretch [i * 100 / p, (i + 1) * 100 / p) of the
// source (the composed map, counted from its first pixel); the last pixel's
// stretch is cut at the source's end. Below 100 % an output pixel is the
// area-weighted mean of the source pixels its stretch meets; from 100 % up
// it shows the one source pixel under its centre, (i + 1/2) * 100 / p.
// Positions are never rounded picture by picture: the composed map is scaled
// as a whole, so pictures that meet at 100 % still meet at every zoom.

#include <cstddef>
#include <cstdint>
#include <vector>

class ZoomAxis {
public:
    // sourceLength >= 1; percent from 1 up.
    ZoomAxis(int64_t sourceLength, int percent);

    int64_t SourceLength() const { return source_; }
    int64_t OutputLength() const { return output_; }
    int Percent() const { return percent_; }
    bool Reduces() const { return percent_ < 100; }

    // The source pixels that output pixels [first, last) are made from.
    int64_t SourceBegin(int64_t first) const;
    int64_t SourceEnd(int64_t last) const;

    // From 100 % up: the source pixel that output pixel i shows.
    int64_t Nearest(int64_t i) const;

    // Below 100 %: how much of source pixel s lies in the stretch of output
    // pixel i, in hundredths of an output pixel (0 to percent); the shares
    // of one output pixel add up to 100 except where the source ends.
    int Share(int64_t s, int64_t i) const;

private:
    int64_t source_;
    int64_t output_;
    int percent_;
};

// The shares of a reducing axis, which repeat: output pixels i and
// i + Period take source pixels the same way, SourcePeriod pixels further on.
class ZoomShares {
public:
    explicit ZoomShares(const ZoomAxis& axis);

    // The source pixels of output pixel i: First(i) .. First(i) + Count(i) - 1,
    // with the shares Of(i)[0 .. Count(i) - 1] adding up to Total(i).
    int64_t First(int64_t i) const { return i / period_ * sourcePeriod_ + first_[size_t(i % period_)]; }
    int Count(int64_t i) const;
    const uint8_t* Of(int64_t i) const { return shares_.data() + offset_[size_t(i % period_)]; }
    uint32_t Total(int64_t i) const;

    // The same, for a walk along the axis without a division a pixel:
    // output pixel n * Period() + k takes its pixels from
    // n * SourcePeriod() + FirstIn(k) on, CountIn(k) of them (fewer at the
    // source's end) with the shares SharesIn(k).
    int Period() const { return int(period_); }
    int64_t SourcePeriod() const { return sourcePeriod_; }
    int64_t FirstIn(int k) const { return first_[size_t(k)]; }
    int CountIn(int k) const { return count_[size_t(k)]; }
    const uint8_t* SharesIn(int k) const { return shares_.data() + offset_[size_t(k)]; }

private:
    int64_t sourceLength_;
    int64_t period_;
    int64_t sourcePeriod_;
    std::vector<int64_t> first_;
    std::vector<int> count_;
    std::vector<size_t> offset_;
    std::vector<uint8_t> shares_;
};
