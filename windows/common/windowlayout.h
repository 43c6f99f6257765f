#pragma once
// Where start-up puts the two windows: the editor flush with the right edge of
// the work area, the map view filling everything to its left. Both are placed
// from the screen's top-left corner whatever the work area's own origin.

#include <QRect>
#include <QSize>

struct WindowLayout {
    QPoint EditorTopLeft;
    QRect MapViewFrame;  // outer frame
};

// Both sizes are outer ones, window frames included.
WindowLayout SideBySide(QSize workArea, int editorOuterWidth);
