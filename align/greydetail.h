#pragma once
// The detail of a grey picture: each pixel less the mean of the pixels
// around it. Overlaps and seams are compared on detail only, so that shading,
// a gradient or a slow change of brightness cannot make unrelated pixels
// agree, and a copy (an overlap) and a continuation (a seam) are told apart
// by one measure: smooth pixels a few lines apart agree almost as a copy
// does, their detail does not.

#include "align/greyimage.h"

// The side of the square the mean is taken over (odd). Near the area's edge
// the square is cut to what the area holds.
constexpr int kDetailSquare = 9;

GreyImage Detail(const GreyImage& grey);
