/*
 * Places windows by stateless rectangle arithmetic: one function splits the work area, the other
 * pulls a stray frame back.
 */
#include "windows/common/windowlayout.h"

#include <algorithm>

WindowLayout SideBySide(QSize workArea, int editorOuterWidth) {
    WindowLayout layout;
    layout.EditorTopLeft = QPoint(workArea.width() - editorOuterWidth, 0);
    layout.MapViewFrame = QRect(0, 0, layout.EditorTopLeft.x(), workArea.height());
    return layout;
}

QRect FitOnWorkArea(const QRect& designed, const QRect& workArea) {
    if (workArea.isEmpty() || workArea.contains(designed)) return designed;
    const int width = std::min(designed.width(), workArea.width());
    const int height = std::min(designed.height(), workArea.height());
    // The size is cut first, keeping clamp's upper bound from falling below its lower: in 0..1920,
    // width 928 turns left 1500 into 992.
    const int left = std::clamp(designed.left(), workArea.left(), workArea.left() + workArea.width() - width);
    const int top = std::clamp(designed.top(), workArea.top(), workArea.top() + workArea.height() - height);
    return QRect(left, top, width, height);
}
