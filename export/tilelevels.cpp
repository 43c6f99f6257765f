/*
 * Works out the sizes of a tile pyramid's levels and reduces each level row by row from the one
 * above. LevelReducer gets rows through Take or TakePixels, joins them in pairs into exact sums,
 * and Pixels divides only when colours are wanted. Row passes the undivided sums to the next
 * reducer.
 */
#include "export/tilelevels.h"

#include <algorithm>

// Sizes below 1 become 1. The longer side sets the number of levels: 1000 halves to 500 and 250,
// so top_ is 2.
TileLevels::TileLevels(int64_t width, int64_t height) : width_(std::max<int64_t>(width, 1)), height_(std::max<int64_t>(height, 1)) {
    while (Halved(std::max(width_, height_), top_) > kTileSide) ++top_;
}

int64_t TileLevels::Tiles() const {
    int64_t tiles = 0;
    for (int level = 0; level <= top_; ++level) tiles += Columns(level) * Rows(level);
    return tiles;
}

LevelReducer::LevelReducer(const TileLevels& levels, int level)
    : width_(levels.Width(level)), aboveWidth_(levels.Width(level + 1)), aboveHeight_(levels.Height(level + 1)),
      shift_(levels.Top() - level), mapWidth_(levels.Width(levels.Top())), mapHeight_(levels.Height(levels.Top())),
      row_(size_t(width_)), columnArea_(size_t(width_)) {
    // The last column may be cut by the map's edge: 5 map pixels at shift 1 give areas 2, 2 and 1.
    for (int64_t i = 0; i < width_; ++i)
        columnArea_[size_t(i)] = uint32_t(std::min((i + 1) << shift_, mapWidth_) - (i << shift_));
}

// Even rows wait for their partner. With 5 rows above, rows 1, 3 and 4 each complete a row here.
bool LevelReducer::Take(const PixelSums* above) {
    const int64_t index = taken_++;
    if (index % 2 == 0 && index + 1 < aboveHeight_) {
        // Made here, not at the start: the level below the top never needs it.
        pending_.resize(size_t(aboveWidth_));
        std::copy_n(above, size_t(aboveWidth_), pending_.begin());
        return false;
    }
    if (index % 2 == 0) Combine(above, nullptr);  // the last row of an odd height stands alone
    else Combine(pending_.data(), above);
    ++made_;
    return true;
}

bool LevelReducer::TakePixels(const uint32_t* above) {
    const int64_t index = taken_++;
    if (index % 2 == 0 && index + 1 < aboveHeight_) {
        // Only the pointer is kept, unlike the copy in Take.
        pendingPixels_ = above;
        return false;
    }
    if (index % 2 == 0) CombinePixels(above, nullptr);
    else CombinePixels(pendingPixels_, above);
    ++made_;
    return true;
}

void LevelReducer::CombinePixels(const uint32_t* upper, const uint32_t* lower) {
    uint32_t covered = 0, red = 0, green = 0, blue = 0;
    // Composed pixels are opaque or background (0), nothing between: a
    // pixel counts when its top bit is set, and background adds nothing.
    const auto add = [&](uint32_t p) {
        covered += p >> 31, red += p >> 16 & 0xFF, green += p >> 8 & 0xFF, blue += p & 0xFF;
    };
    for (int64_t i = 0; i < width_; ++i) {
        const int64_t left = 2 * i;
        // An odd width leaves the last column without a right neighbour.
        const bool pair = left + 1 < aboveWidth_;
        covered = red = green = blue = 0;
        add(upper[left]);
        if (pair) add(upper[left + 1]);
        if (lower) {
            add(lower[left]);
            if (pair) add(lower[left + 1]);
        }
        row_[size_t(i)] = {covered, red, green, blue};
    }
}

void LevelReducer::Combine(const PixelSums* upper, const PixelSums* lower) {
    for (int64_t i = 0; i < width_; ++i) {
        const int64_t left = 2 * i;
        const bool pair = left + 1 < aboveWidth_;
        PixelSums sum = upper[left];
        const auto add = [&](const PixelSums& p) {
            sum.Covered += p.Covered, sum.Red += p.Red, sum.Green += p.Green, sum.Blue += p.Blue;
        };
        if (pair) add(upper[left + 1]);
        if (lower) {
            add(lower[left]);
            if (pair) add(lower[left + 1]);
        }
        row_[size_t(i)] = sum;
    }
}

// Valid only after a Take or TakePixels that returned true, since the row's height comes from
// made_.
void LevelReducer::Pixels(uint32_t* to) const {
    const int64_t row = made_ - 1;
    const uint64_t rowArea = uint64_t(std::min((row + 1) << shift_, mapHeight_) - (row << shift_));
    // Rounded to the nearest, halves up, as the export rounds.
    const auto quotient = [](uint64_t sum, uint64_t total) { return uint32_t((2 * sum + total) / (2 * total)); };
    for (int64_t i = 0; i < width_; ++i) {
        const PixelSums& p = row_[size_t(i)];
        // Nothing covered means background, and also avoids dividing by zero.
        if (p.Covered == 0) {
            to[i] = 0;
            continue;
        }
        // Alpha divides by the whole area, colour by the covered part: one covered pixel of four
        // gives alpha 64 and keeps its full colour.
        to[i] = quotient(255 * p.Covered, rowArea * columnArea_[size_t(i)]) << 24 | quotient(p.Red, p.Covered) << 16 |
                quotient(p.Green, p.Covered) << 8 | quotient(p.Blue, p.Covered);
    }
}
