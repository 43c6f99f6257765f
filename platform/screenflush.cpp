#include "platform/screenflush.h"

#include "platform/x11desktop.h"

#include <QWidget>

namespace {
// A window that bypasses the window manager is mapped as soon as the server
// reads the request; this only guards against a server that has gone away.
constexpr int kMapTimeoutMs = 2000;
}  // namespace

void ShowOnScreenNow(QWidget* window) {
    window->show();
    // Qt discards painting until the expose event says the window is mapped.
    // The server says so just as well, and without an event being handled.
    if (!window->testAttribute(Qt::WA_Mapped) && X11Desktop::Available() &&
        X11Desktop::WaitViewable(window->winId(), kMapTimeoutMs))
        window->setAttribute(Qt::WA_Mapped);
    window->repaint();
    // The picture has been sent; wait until the server has drawn it.
    X11Desktop::Sync();
}
