/*
 * Watches the raw X11 events ahead of Qt for the window manager's request to close one chosen
 * window. RouteBlockedCloseRequests installs a single filter on first use and afterwards only
 * swaps the window and the callback in it, so the application object must exist by then. The
 * filter keeps a request for itself only while another window is modal; other events go on to Qt.
 */
#include "platform/blockedclose.h"

#include "platform/x11desktop.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    BlockedCloseFilter()
        : protocols_(X11Desktop::InternAtom("WM_PROTOCOLS")), deleteWindow_(X11Desktop::InternAtom("WM_DELETE_WINDOW")) {}

    void Route(QWidget* window, std::function<void()> onRequest) {
        window_ = window;
        onRequest_ = std::move(onRequest);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || !window_ || !onRequest_) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's message is: 161
        // & 0x7F gives 33, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_) return false;
        // internalWinId is 0 until the native window exists and, unlike winId, does not create
        // one.
        if (!window_->internalWinId() || client->window != xcb_window_t(window_->internalWinId())) return false;
        if (!Blocked()) return false;  // Qt delivers it to closeEvent
        onRequest_();
        return true;
    }

private:
    // Whether Qt may drop the request: a modal window other than the window
    // itself is up. (Where it would not, the request still means the same.)
    bool Blocked() const {
        const QWindow* modal = QGuiApplication::modalWindow();
        return modal && modal != window_->windowHandle();
    }

    const uint32_t protocols_;
    const uint32_t deleteWindow_;
    // Turns null when the widget is destroyed, after which the filter lets everything through.
    QPointer<QWidget> window_;
    std::function<void()> onRequest_;
};

}  // namespace

void RouteBlockedCloseRequests(QWidget* window, std::function<void()> onRequest) {
    if (!X11Desktop::Available()) return;
    static BlockedCloseFilter* filter = [] {
        auto* made = new BlockedCloseFilter;  // lives as long as the program
        qApp->installNativeEventFilter(made);
        return made;
    }();
    filter->Route(window, std::move(onRequest));
}
