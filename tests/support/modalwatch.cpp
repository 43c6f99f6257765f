/*
 * Looks for modal windows from timers, since a dialog's exec blocks its caller while its own event
 * loop still runs them. ModalWatch keeps reporting, the same window again if it stays open;
 * OnNextModal acts at most once, and AnswerNextPrompt uses it.
 */
#include "support/modalwatch.h"

#include "platform/text1251.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

namespace {
constexpr int kPollMilliseconds = 5;
// At 5 ms a poll, about five seconds.
constexpr int kPollsBeforeGivingUp = 1000;
}  // namespace

ModalWatch::ModalWatch(std::function<void(QWidget*)> onModal, const QWidget* except, int everyMilliseconds) {
    QObject::connect(&timer_, &QTimer::timeout, [onModal = std::move(onModal), except] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != except) onModal(modal);
    });
    timer_.start(everyMilliseconds);
}

void OnNextModal(std::function<void(QWidget*)> action, QWidget* over) {
    auto* timer = new QTimer(over);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, polls, over, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != over) {
            // Stopped before the action, which may run an event loop in which this timer would
            // fire again; deleteLater spares the timer while its own signal is being handled.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*polls > kPollsBeforeGivingUp) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(kPollMilliseconds);
}

void AnswerNextPrompt(const std::string& text) {
    OnNextModal([text](QWidget* dialog) {
        dialog->findChild<QLineEdit*>()->setText(ToQString(text));
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) button->click();
    });
}
