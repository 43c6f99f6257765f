#include "platform/windowframe.h"

#include "platform/x11desktop.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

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
        // Placed while it shows (a box that learns its size only then): the
        // mapping follows as soon as the showing is done.
        if (window->isVisible())
            QMetaObject::invokeMethod(this, [this] { Correct(); }, Qt::QueuedConnection);
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->removeEventFilter(this);
            Correct();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Correct() {
        const QRect outer = window_->property(kWantedOuterProperty).toRect();
        // The manager reparents and reports the frame while it maps the
        // window; Qt learns it only later, from events.
        if (const auto frame = X11Desktop::WaitFrameExtents(window_->winId(), kAnswerTimeoutMs))
            ApplyOuter(window_, outer, *frame);
        deleteLater();
    }

    QPointer<QWidget> window_;
};

bool Mapped(const QWidget* window) { return window->isVisible() && window->testAttribute(Qt::WA_Mapped); }

// The frame as far as it can be known now; none when a window manager runs
// but tells the frame only once the window is mapped.
std::optional<QMargins> FrameNow(QWidget* window) {
    if (Mapped(window) && window->windowHandle()) return window->windowHandle()->frameMargins();
    // Elsewhere the platform's own word, once the window exists there.
    if (!X11Desktop::Available()) return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (!X11Desktop::WindowManagerRunning()) return QMargins();
    // Asking for the frame needs the window to exist on the server.
    return X11Desktop::RequestFrameExtents(window->winId(), kAnswerTimeoutMs);
}

void PlaceByFrame(QWidget* window, const QRect& outer, const std::optional<QMargins>& frame) {
    if (frame) {
        ApplyOuter(window, outer, *frame);
        return;
    }
    ApplyOuter(window, outer, QMargins());
    window->setProperty(kWantedOuterProperty, outer);
    new CorrectAfterMapping(window);
}

}  // namespace

QMargins FrameMargins(QWidget* window) { return FrameNow(window).value_or(QMargins()); }

QSize OuterSize(QWidget* window) { return window->size().grownBy(FrameMargins(window)); }

void SetOuterGeometry(QWidget* window, const QRect& outer) { PlaceByFrame(window, outer, FrameNow(window)); }

void CentreOuterFrame(QWidget* window, const QRect& area) {
    const std::optional<QMargins> frame = FrameNow(window);
    const QSize outer = window->size().grownBy(frame.value_or(QMargins()));
    const QPoint topLeft(area.left() + (area.width() - outer.width()) / 2,
                         area.top() + (area.height() - outer.height()) / 2);
    PlaceByFrame(window, QRect(topLeft, outer), frame);
}
