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

WindowLayout SideBySide(QSize workArea, int editorOuterWidth);

class QWidget;
// Gives a top-level window an outer frame, border included where it is known.
void SetOuterGeometry(QWidget* window, const QRect& frame);
