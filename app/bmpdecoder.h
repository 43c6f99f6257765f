#pragma once
// Turns a BMP's stored pixels into colours. Tiles show pictures 1:1 and
// opaque, so alpha is never kept: the result is Format_RGB32 with every
// pixel opaque, whatever the file's alpha says.

#include "app/bmplayout.h"

#include <QImage>

// file, size: the whole file, whose layout ReadBmpLayout gave for that size.
// Every kind but those whose rows the file reader takes as they are stored
// (RowsAsStored). Palette indexes beyond the palette show black. In run-length
// pictures codes that run past the right edge are cut there, codes past the
// top row end the picture, and pixels no code reaches (deltas, early line
// ends, data that stops short) keep the palette's first colour, as Windows
// shows them. False only when there is no memory for the picture; picture
// is then left alone.
bool DecodeBmp(const uint8_t* file, size_t size, const BmpLayout& layout, QImage& picture);
