/*
 * An event filter on the application watches window state changes and queues the repair of each
 * minimised modal window, so the repair runs from the event loop and not inside the change.
 * Separately, the message box places itself whenever it is shown.
 */
#include "platform/modalwindows.h"

#include "platform/windowframe.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

class MinimisedModalRestorer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->isModal() && (window->windowState() & Qt::WindowMinimized)) {
                // After the manager's own change has gone through, or it
                // would undo ours.
                QMetaObject::invokeMethod(
                    window,
                    [window = QPointer<QWidget>(window)] {
                        // By the time this runs the box may have been closed and deleted, or
                        // restored by other means; the guarded pointer is null in the first case.
                        if (!window || !(window->windowState() & Qt::WindowMinimized)) return;
                        // Only the minimised bit is cleared, so a maximised window comes back
                        // maximised.
                        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                        window->raise();
                        window->activateWindow();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void BringBackMinimisedModalWindows() {
    static QPointer<MinimisedModalRestorer> restorer;
    // The application owns the filter, so a repeated call adds no second one. Without an
    // application object nothing is installed, and a later call still can.
    if (restorer || !qApp) return;
    restorer = new MinimisedModalRestorer(qApp);
    qApp->installEventFilter(restorer);
}

void CentredMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);  // the box takes its size here
    const QScreen* screen = QGuiApplication::primaryScreen();
    CentreOuterFrame(this, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
}
