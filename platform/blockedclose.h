#pragma once
// A way to close a window while a modal window blocks it. Qt drops the window
// manager's close request (WM_DELETE_WINDOW) for a blocked window, so with a
// modal box up a window's close button and Alt+F4 would do nothing. For the
// main window that would leave no way out of a run of boxes.

#include <functional>

class QWidget;

// From now on a close request for window that arrives while a modal window
// blocks it calls onRequest instead of going to Qt; requests for the window
// when nothing blocks it reach its closeEvent as before. Off X11 there are no
// such requests and this does nothing. One window at a time: a later call
// replaces the earlier one.
void RouteBlockedCloseRequests(QWidget* window, std::function<void()> onRequest);
