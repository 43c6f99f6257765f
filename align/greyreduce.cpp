/*
 * Rounds the area inwards to whole squares, so the summing loops read only pixels that grey holds.
 */
#include "align/greyreduce.h"

namespace {

// Plain division truncates towards zero; this rounds down for negatives too: -5 by 4 gives -2. The
// divisor must be positive.
int64_t DivideDown(int64_t v, int64_t by) { return v >= 0 ? v / by : -((-v + by - 1) / by); }
int64_t DivideUp(int64_t v, int64_t by) { return -DivideDown(-v, by); }

}  // namespace

GreyImage Reduced(const GreyImage& grey, int factor) {
    GreyImage reduced;
    const Box& area = grey.Area;
    reduced.Area = {DivideUp(area.X0, factor), DivideUp(area.Y0, factor), DivideDown(area.X1, factor),
                    DivideDown(area.Y1, factor)};
    // An area without a whole square can come out inverted, hence the reset.
    if (reduced.Area.Empty()) {
        reduced.Area = {};
        return reduced;
    }
    const int64_t width = reduced.Area.Width();
    reduced.Pixels.assign(size_t(reduced.Area.Area()), 0.0f);
    const float share = 1.0f / float(factor * factor);
    for (int64_t y = reduced.Area.Y0; y < reduced.Area.Y1; ++y) {
        float* line = reduced.Pixels.data() + size_t((y - reduced.Area.Y0) * width);
        for (int k = 0; k < factor; ++k) {
            // With area.X0 5 and factor 4 the first square starts at 8, three pixels into the row.
            const float* from = grey.Row(y * factor + k) + (reduced.Area.X0 * factor - area.X0);
            for (int64_t x = 0; x < width; ++x)
                for (int j = 0; j < factor; ++j) line[x] += from[x * factor + j];
        }
        for (int64_t x = 0; x < width; ++x) line[x] *= share;
    }
    return reduced;
}
