#pragma once
// Reduced copies of a picture for views that show it smaller than its
// pixels: each halving averages the source pixels an output pixel covers, so
// a reduced picture looks as the whole picture does from afar (no pixels
// skipped, no moiré). Pure arithmetic, safe from any thread.

#include <QImage>
#include <vector>

// The picture halved on each axis: ceil(w / 2) x ceil(h / 2), never below
// 1 x 1. Each output pixel is the mean of the 2 x 2 source pixels it covers
// (2 x 1, 1 x 2 or 1 x 1 in the last column or row of an odd side), each
// channel rounded to nearest. Takes Format_RGB32, Format_BGR888 or
// Format_Indexed8 (the formats pictures are read in; any other is converted
// first), alpha ignored; gives Format_RGB32. Null in, or out of memory: null.
QImage HalvePicture(const QImage& picture);

// Every reduced level of the picture: [0] is level 1 (halved once), [k - 1]
// level k, each halved from the one before, the last one 1 x 1. A 1 x 1
// picture has one level, itself. Null when the picture is null or memory
// runs out on the way.
std::vector<QImage> ReducedLevels(const QImage& picture);
