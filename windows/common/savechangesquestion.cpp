#include "windows/common/savechangesquestion.h"

#include "lib/messagebox.h"
#include "platform/guarded.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr uint8_t kQuestion = 3;

bool g_questionUp = false;

// The library's boxes ignore Esc, having no cancel button; this one has
// «Отмена», so Esc means it while the box is up.
class EscCancels : public QObject {
public:
    EscCancels() { qApp->installEventFilter(this); }
    ~EscCancels() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        QWidget* box = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!box || !widget || widget->window() != box) return false;
        box->close();  // as its close button: the third answer
        return true;
    }
};

class CloseAsker : public QObject {
public:
    CloseAsker(QWidget* window, QObject* owner, std::function<bool()> mayClose)
        : QObject(owner), window_(window), mayClose_(std::move(mayClose)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || watched != window_) return false;
        // A failure on the way (shown by the guard) keeps the window: closing
        // again asks afresh.
        bool allowed = false;
        RunGuarded([&] { allowed = mayClose_(); });
        if (allowed) return false;  // the window's own close goes on
        event->ignore();
        return true;
    }

private:
    QObject* window_;  // compared only: its filters go with it
    std::function<bool()> mayClose_;
};

}  // namespace

LeaveAnswer AskToSaveMapChanges(const std::string& mapName1251) {
    EscCancels esc;
    struct Up {
        Up() { g_questionUp = true; }
        ~Up() { g_questionUp = false; }
    } up;
    const std::string text = Text1251("Сохранить координаты карты «") + mapName1251 + Text1251("»?");
    switch (ShowMessageBox("", text, Text1251("Да"), Text1251("Нет"), Text1251("Отмена"), kQuestion)) {
    case 1: return LeaveAnswer::Save;
    case 2: return LeaveAnswer::DontSave;
    default: return LeaveAnswer::Stay;
    }
}

bool SaveQuestionUp() { return g_questionUp; }

void AskBeforeClosing(QWidget* window, QObject* owner, std::function<bool()> mayClose) {
    new CloseAsker(window, owner, std::move(mayClose));
}
