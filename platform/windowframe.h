#pragma once
// Places top-level windows by their outer frame (border and caption bar
// included), as the windows' sizes and places are given. Without a window
// manager there is no frame and outer means client. With one, the frame is
// learnt before the window is mapped where the manager tells it, so the
// window appears in its place at once; otherwise it is put right once, as
// soon as it has been mapped.

#include <QMargins>
#include <QRect>

class QWidget;

// The frame around a top-level window: what the window manager reports, or
// what it will draw once the window is mapped; none without a manager.
QMargins FrameMargins(QWidget* window);

// The outer size, frame included, of a window of its present client size.
QSize OuterSize(QWidget* window);

// Gives window the outer frame outer. A fixed-size window keeps its size and
// takes only the place.
void SetOuterGeometry(QWidget* window, const QRect& outer);

// Centres window's outer frame on area.
void CentreOuterFrame(QWidget* window, const QRect& area);
