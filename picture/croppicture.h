#pragma once
// The crop picture: a bitmap of the cut-out's size showing that rectangle of
// the loaded picture, a plain pixel copy. What lies beyond the loaded picture
// shows white.

#include "picture/croprect.h"

#include <QImage>

// The formats a cut works on without converting (BMP files read as these).
bool IsCropFormat(QImage::Format format);

// Null for an empty cut-out (width or height 0 or less). Throws std::bad_alloc
// when the bitmap cannot be made. The source must be in a crop format.
QImage CropPicture(const QImage& source, const CropRectangle& rect);

// The part of the cut-out's own area [0, Width) x [0, Height) that the loaded
// picture covers, in cut-out coordinates; empty when none.
QRect CoveredPart(const QImage& source, const CropRectangle& rect);
