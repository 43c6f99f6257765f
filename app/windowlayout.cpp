/*
 * Shares the work area's width between two windows by subtraction, and converts an outer frame to
 * Qt's inner size.
 */
#include "app/windowlayout.h"

#include <QWidget>

WindowLayout SideBySide(QSize workArea, int editorOuterWidth) {
    WindowLayout layout;
    layout.EditorTopLeft = QPoint(workArea.width() - editorOuterWidth, 0);
    // Width 1920 with an editor of 500 gives 1420 for both the editor's x and this width.
    layout.MapViewFrame = QRect(0, 0, layout.EditorTopLeft.x(), workArea.height());
    return layout;
}

void SetOuterGeometry(QWidget* window, const QRect& frame) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    // move() places the outer frame but resize() sets the inner size, so only the size loses the
    // border.
    window->move(frame.topLeft());
    window->resize(frame.width() - extraWidth, frame.height() - extraHeight);
}
