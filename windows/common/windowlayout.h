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

// A window's designed outer frame kept where it is when it lies wholly on
// the work area; otherwise moved onto it, and shrunk to it where larger.
QRect FitOnWorkArea(const QRect& designed, const QRect& workArea);
