#pragma once
// A grey rectangle reduced by a whole factor, each pixel the mean of the
// factor × factor pixels it covers: the coarse stage of matching compares
// these first, at a fraction of the cost, and only its best answers are
// looked at again at full size.

#include "align/greyimage.h"

// Reduced pixel (X, Y) covers the picture's pixels [X·factor, X·factor +
// factor) × [Y·factor, …): offsets found between two reduced rectangles are
// the full-size offsets divided by factor. Only pixels whose whole square
// lies inside grey's area are made (the area shrinks inwards to the
// factor's multiples).
GreyImage Reduced(const GreyImage& grey, int factor);
