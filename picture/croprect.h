#pragma once
// The cutter's cut-out: left, top, width and height in pixels of the loaded
// picture. Nothing keeps it inside the picture or its size above zero; the
// edge buttons can be pressed without end, so its arithmetic wraps at 32 bits
// instead of overflowing.

#include "picture/wrap32.h"

#include <cstdint>

struct CropRectangle {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    friend bool operator==(const CropRectangle&, const CropRectangle&) = default;
};
