#pragma once
// The red outline a map picture gets from the outline commands: every pixel
// of its outer border, and only those.

#include <QImage>

// A palette picture takes pixel indexes, not colours: it becomes 32-bit first.
void DrawTileOutline(QImage& picture);
