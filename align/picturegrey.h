#pragma once
// Reading pictures for the alignment: a picture's size from its header, and
// one rectangle of it as grey levels, reading only the rows (and, where rows
// are long, only the part of each row) the rectangle covers. The one place
// the alignment reaches into the picture floor's reader. Safe from several
// threads at once; never throws.

#include "align/greyimage.h"

#include <string>

// path: the picture file's real path (1251). False when it is no picture
// the map could show.
bool ReadPictureSize(const std::string& path, int& width, int& height);

// area: in the picture's own pixels, inside the picture. False when the file
// cannot be read (or no longer holds a picture that large); grey is then
// left as it was. A run-length picture is decoded whole to take its
// rectangle, and refused when that would take more than a bounded amount of
// memory.
bool ReadGreyArea(const std::string& path, const Box& area, GreyImage& grey);
