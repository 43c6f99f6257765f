#pragma once
// Rectangles in map pixels, half-open ([X0, X1) x [Y0, Y1)), in 64 bits: two
// positions of a map may lie 2^32 apart, and their difference must not wrap.

#include <algorithm>
#include <cstdint>

struct Offset {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
    Offset operator+(const Offset& o) const { return {X + o.X, Y + o.Y}; }
    Offset operator-(const Offset& o) const { return {X - o.X, Y - o.Y}; }
};

struct Box {
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    static Box At(Offset at, int64_t width, int64_t height) { return {at.X, at.Y, at.X + width, at.Y + height}; }
    int64_t Width() const { return X1 - X0; }
    int64_t Height() const { return Y1 - Y0; }
    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    int64_t Area() const { return Empty() ? 0 : Width() * Height(); }
    Box Moved(Offset by) const { return {X0 + by.X, Y0 + by.Y, X1 + by.X, Y1 + by.Y}; }
    Box Grown(int64_t by) const { return {X0 - by, Y0 - by, X1 + by, Y1 + by}; }
    Box Meet(const Box& o) const {
        return {std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
    }
    friend bool operator==(const Box&, const Box&) = default;
};
