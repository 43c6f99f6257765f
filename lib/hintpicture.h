#pragma once
// The balloon's geometry and picture, worked out from the size of its label,
// apart from any window so that the exact pixels can be checked.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>

struct HintLayout {
    int T = 0;  // top inset: room for a tail at the top
    int W = 0;  // inner width
    int H = 0;  // label height + T
    QPoint LabelPos;
    QSize Client;  // the window's client area, and the picture's size
};

HintLayout LayOutHint(QSize label, uint8_t tailCorner);

// The balloon on the key colour (black): outline in colour 1, tail by corner
// (0 top right, 1 bottom left, 2 top left, 3 bottom right, else none), inside
// filled with fillColor (32-bit, red in the lowest byte).
QImage DrawHintPicture(const HintLayout& layout, uint8_t tailCorner, uint32_t fillColor);
