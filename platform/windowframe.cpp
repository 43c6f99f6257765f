#include "platform/windowframe.h"

#include "platform/x11desktop.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// How long the window manager may take to say what frame it will draw.
constexpr int kAnswerTimeoutMs = 1000;
constexpr char kWantedOuterProperty[] = "zemlevidWantedOuter";

bool FixedSize(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

void ApplyOuter(QWidget* window, const QRect& outer, const QMargins& frame) {
    const QRect client = outer.marginsRemoved(frame);
    if (FixedSize(window))
        window->setGeometry(QRect(client.topLeft(), window->size()));
    else
        window->setGeometry(client);
}

// Puts a window right once, as soon as it has been mapped and its frame is
// known, for window managers that cannot tell the frame beforehand.
class CorrectAfterMapping : public QObject {
public:
    explicit CorrectAfterMapping(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->removeEventFilter(this);
            const QRect outer = window_->property(kWantedOuterProperty).toRect();
            // The manager reparents and reports the frame while it maps the
            // window; Qt learns it only later, from events.
            if (const auto frame = X11Desktop::WaitFrameExtents(window_->winId(), kAnswerTimeoutMs))
                ApplyOuter(window_, outer, *frame);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

bool Mapped(const QWidget* window) { return window->isVisible() && window->testAttribute(Qt::WA_Mapped); }

}  // namespace

QMargins FrameMargins(QWidget* window) {
    if (Mapped(window) && window->windowHandle()) return window->windowHandle()->frameMargins();
    if (!X11Desktop::Available()) return {};
    // Asking for the frame needs the window to exist on the server.
    const auto frame = X11Desktop::RequestFrameExtents(window->winId(), kAnswerTimeoutMs);
    return frame ? *frame : QMargins();
}

QSize OuterSize(QWidget* window) {
    const QMargins frame = FrameMargins(window);
    return window->size().grownBy(frame);
}

void SetOuterGeometry(QWidget* window, const QRect& outer) {
    if (Mapped(window)) {
        ApplyOuter(window, outer, FrameMargins(window));
        return;
    }
    if (!X11Desktop::Available() || !X11Desktop::WindowManagerRunning()) {
        ApplyOuter(window, outer, QMargins());
        return;
    }
    if (const auto frame = X11Desktop::RequestFrameExtents(window->winId(), kAnswerTimeoutMs)) {
        ApplyOuter(window, outer, *frame);
        return;
    }
    ApplyOuter(window, outer, QMargins());
    window->setProperty(kWantedOuterProperty, outer);
    new CorrectAfterMapping(window);
}

void CentreOuterFrame(QWidget* window, const QRect& area) {
    const QSize outer = OuterSize(window);
    const QPoint topLeft(area.left() + (area.width() - outer.width()) / 2,
                         area.top() + (area.height() - outer.height()) / 2);
    SetOuterGeometry(window, QRect(topLeft, outer));
}
