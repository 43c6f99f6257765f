#pragma once
// A rectangle of a picture as grey levels (0-255, floats), the form every
// comparison of the alignment works on: colour adds little to finding where
// two scans of one sheet agree, and a third of the memory goes further.

#include "align/box.h"

#include <vector>

struct GreyImage {
    Box Area;  // where the pixels lie, in the picture's own pixels
    std::vector<float> Pixels;  // row by row, Area.Width() a row

    int Width() const { return int(Area.Width()); }
    int Height() const { return int(Area.Height()); }
    // x, y in the picture's own pixels, inside Area.
    float At(int64_t x, int64_t y) const { return Pixels[size_t((y - Area.Y0) * Area.Width() + (x - Area.X0))]; }
    const float* Row(int64_t y) const { return Pixels.data() + size_t((y - Area.Y0) * Area.Width()); }
};
