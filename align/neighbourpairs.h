#pragma once
// Which pieces of a map are near enough to be compared: every pair whose
// rectangles come within reach of each other, found through a grid of cells
// about a piece's size, so a map of many pieces costs about what its pairs
// do, not the square of its count.

#include "align/box.h"

#include <utility>
#include <vector>

// boxes: the pieces on the map (empty ones take no part). Pairs (i < j)
// whose boxes, each grown by reach, meet; each pair once, in no set order.
std::vector<std::pair<int, int>> NeighbourPairs(const std::vector<Box>& boxes, int64_t reach);
