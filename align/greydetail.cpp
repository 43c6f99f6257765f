/*
 * Sums the rectangle into a running table once, then reads each pixel's local mean from four
 * entries, so the cost does not grow with the square's side.
 */
#include "align/greydetail.h"

#include <algorithm>

GreyImage Detail(const GreyImage& grey) {
    const int64_t w = grey.Area.Width(), h = grey.Area.Height();
    // Sums over every rectangle from the top-left corner.
    std::vector<double> sums(size_t((w + 1) * (h + 1)), 0.0);
    // Row 0 and column 0 stay zero, so squares touching the top or left edge need no special case.
    auto sum = [&](int64_t x, int64_t y) -> double& { return sums[size_t(y * (w + 1) + x)]; };
    for (int64_t y = 0; y < h; ++y) {
        double row = 0;
        for (int64_t x = 0; x < w; ++x) {
            row += grey.Pixels[size_t(y * w + x)];
            sum(x + 1, y + 1) = sum(x + 1, y) + row;
        }
    }
    GreyImage detail;
    detail.Area = grey.Area;
    detail.Pixels.resize(grey.Pixels.size());
    const int64_t half = kDetailSquare / 2;
    for (int64_t y = 0; y < h; ++y) {
        // In a corner of a large area the cut square holds 5 by 5 pixels, and the mean divides by
        // 25, not 81.
        const int64_t y0 = std::max<int64_t>(0, y - half), y1 = std::min(h, y + half + 1);
        for (int64_t x = 0; x < w; ++x) {
            const int64_t x0 = std::max<int64_t>(0, x - half), x1 = std::min(w, x + half + 1);
            const double mean = (sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0)) / double((x1 - x0) * (y1 - y0));
            detail.Pixels[size_t(y * w + x)] = grey.Pixels[size_t(y * w + x)] - float(mean);
        }
    }
    return detail;
}
