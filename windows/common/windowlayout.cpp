#include "windows/common/windowlayout.h"

WindowLayout SideBySide(QSize workArea, int editorOuterWidth) {
    WindowLayout layout;
    layout.EditorTopLeft = QPoint(workArea.width() - editorOuterWidth, 0);
    layout.MapViewFrame = QRect(0, 0, layout.EditorTopLeft.x(), workArea.height());
    return layout;
}
