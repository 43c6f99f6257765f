/*
 * A label that Flash fills, places and shows, and that a single-shot timer hides again.
 */
#include "windows/mapview/zoomoverlay.h"

namespace {

constexpr int kShownMs = 1200;
constexpr int kMargin = 8;

}  // namespace

ZoomOverlay::ZoomOverlay(QWidget* view) : QLabel(view) {
    setObjectName(QStringLiteral("ZoomOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Readable over any picture: dark text on a pale plate with a frame.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFrameShape(QFrame::Box);
    setMargin(3);
    QFont bigger = font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    bigger.setBold(true);
    setFont(bigger);
    hide();
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kShownMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void ZoomOverlay::Flash(const QString& text) {
    setText(text);
    // Resize to the new text first, because the position below depends on height().
    adjustSize();
    const QWidget* view = parentWidget();
    // In a view 400 high, a label 30 high goes to y = 362; in a very low view, 0 keeps its top
    // visible.
    move(kMargin, std::max(0, view->height() - height() - kMargin));
    show();
    raise();
    // Starting a running timer begins its 1200 ms anew, so quick zoom steps keep the label up.
    hideTimer_.start();
}
