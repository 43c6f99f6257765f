/*
 * Gives tool tips the application's hint hide pause: a filter on the application object catches
 * ToolTip events and shows the text through QToolTip with an explicit duration.
 */
#include "platform/hints.h"

#include "platform/application.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// Answers a widget's hint request as QWidget would, with our duration.
class HintHidePauseFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // -1 is QWidget's default duration; a widget with its own duration, or with no text,
            // is left to Qt's handling.
            if (!widget->toolTip().isEmpty() && widget->toolTipDuration() < 0) {
                ShowHintText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, QRect());
                // Consumes the event, or QWidget would go on to show the tip with its own
                // duration.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ShowHintText(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect) {
    const int pause = Application::HintHidePause();
    // QToolTip takes -1 as "by the length of the text".
    QToolTip::showText(globalPos, text, widget, rect, pause > 0 ? pause : -1);
}

void InstallHintHidePause() {
    // qApp owns the filter; the QPointer becomes null when it is destroyed, so a later application
    // object can get a new one.
    static QPointer<HintHidePauseFilter> installed;
    if (installed || !qApp) return;
    installed = new HintHidePauseFilter(qApp);
    qApp->installEventFilter(installed);
}
