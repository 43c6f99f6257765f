/*
 * Turns Ctrl key presses into zoom commands through a single application-wide event filter, which
 * holds a list of windows and their commands. A press is decoded first, then the target's
 * top-level window is looked up, then text input is ruled out, and only after that does a command
 * run. A step that fails lets the event continue untouched. Windows are held weakly, and a
 * destroyed one's entry goes at the next registration.
 */
#include "windows/common/zoomkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <vector>

namespace {

enum class ZoomKey { None, Out, In, ActualSize, WholeMap };

ZoomKey KeyOf(const QKeyEvent& event) {
    // Shift is masked out because many layouts need it to type plus; Alt or Meta beside Ctrl still
    // makes the press no zoom key.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::ControlModifier) return ZoomKey::None;
    switch (event.key()) {
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return ZoomKey::Out;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return ZoomKey::In;
    case Qt::Key_0:
        // The mask above dropped Shift, so the digits test the raw modifiers: Ctrl+Shift+0 is left
        // alone.
        return event.modifiers() & Qt::ShiftModifier ? ZoomKey::None : ZoomKey::ActualSize;
    case Qt::Key_9:
        return event.modifiers() & Qt::ShiftModifier ? ZoomKey::None : ZoomKey::WholeMap;
    default:
        return ZoomKey::None;
    }
}

bool IsTextField(const QWidget* widget) {
    // Climbs the parents, so a child inside a text control, such as its viewport, counts too.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
            return true;
        if (const auto* box = qobject_cast<const QComboBox*>(widget); box && box->isEditable()) return true;
        if (widget->isWindow()) break;
    }
    return false;
}

// One filter for the whole program: a key goes to the widget with the
// keyboard, not to its window, and goes on to the parents only when that
// widget leaves it.
class ZoomKeyFilter : public QObject {
public:
    void Watch(QWidget* window, ZoomCommands commands) {
        std::erase_if(windows_, [window](const Watched& w) { return w.Window.isNull() || w.Window == window; });
        windows_.push_back({window, std::move(commands)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application filter also sees the press on its way through a QWindow, which is no
        // widget and must not reach the cast below.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const ZoomKey key = KeyOf(*static_cast<QKeyEvent*>(event));
        if (key == ZoomKey::None) return false;
        auto* target = static_cast<QWidget*>(watched);
        const ZoomCommands* commands = CommandsOf(target->window());
        if (!commands) return false;
        // Decided by who holds the keyboard, also when a text field left the
        // key and it goes on to the field's parents.
        QWidget* holder = QWidget::keyboardGrabber();
        if (!holder) holder = QApplication::focusWidget();
        if (IsTextField(target) || IsTextField(holder)) return false;
        // Copied: a command may install the keys anew.
        const std::function<void()> run = key == ZoomKey::Out          ? commands->Out
                                          : key == ZoomKey::In         ? commands->In
                                          : key == ZoomKey::ActualSize ? commands->ActualSize
                                                                       : commands->Whole;
        // An empty command does nothing, yet its key is still consumed.
        if (run) run();
        return true;
    }

private:
    struct Watched {
        QPointer<QWidget> Window;
        ZoomCommands Commands;
    };
    const ZoomCommands* CommandsOf(const QWidget* window) const {
        for (const Watched& w : windows_)
            if (w.Window == window) return &w.Commands;
        return nullptr;
    }
    std::vector<Watched> windows_;
};

}  // namespace

void InstallZoomCommands(QWidget* window, ZoomCommands commands) {
    // The filter is a child of qApp and dies with it; the QPointer then reads null, so a call
    // under a new application object builds another.
    static QPointer<ZoomKeyFilter> filter;
    if (!filter) {
        filter = new ZoomKeyFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    filter->Watch(window, std::move(commands));
}
