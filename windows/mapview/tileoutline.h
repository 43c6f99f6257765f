#pragma once
// The red outline a map picture gets from the outline commands: every pixel
// of its outer border, and only those.

#include <QImage>

// A palette picture with red among its colours is framed through that colour;
// any other palette picture becomes 32-bit first.
void DrawTileOutline(QImage& picture);
