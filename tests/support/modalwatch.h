#pragma once
// The tests' one way to reach a modal window. A modal window runs an event
// loop of its own below the test's code, so a timer polls for
// QApplication::activeModalWidget() every few milliseconds.

#include <QTimer>
#include <functional>
#include <string>

class QWidget;

// Hands the active modal window, unless it is `except`, to onModal at every
// poll that finds one, for as long as the watch lives: until onModal closes
// it, it comes again at the next poll.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget* modal)> onModal, const QWidget* except = nullptr,
                        int everyMilliseconds = 5);
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    QTimer timer_;
};

// Runs action once, on the next modal window that is not `over` (the window
// that is modal now, if any); the action usually clicks a button or types
// into it. The poll ends with `over`, and gives up after a few seconds
// without a modal window.
void OnNextModal(std::function<void(QWidget* modal)> action, QWidget* over = nullptr);

// Types text (Windows-1251) into the next prompt's line and presses its OK
// button.
void AnswerNextPrompt(const std::string& text);
