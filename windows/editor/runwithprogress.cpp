#include "windows/editor/runwithprogress.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <thread>

namespace {

int progressDelay = 400;
constexpr int kLeastWidth = 300;
// Room a title bar takes for its icon and three buttons.
constexpr int kTitleButtons = 150;

}  // namespace

void SetProgressWindowDelay(int milliseconds) { progressDelay = milliseconds < 0 ? 0 : milliseconds; }

bool RunWithProgress(const ProgressTexts& texts, QWidget* parent, const std::function<void(ProgressState&)>& work) {
    ProgressState state;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;

    QProgressDialog dialog(texts.Working, QStringLiteral("Отмена"), 0, 100, parent);
    dialog.setWindowTitle(texts.Caption);
    // A window manager draws the title in bold beside its buttons: wide
    // enough that the whole title shows.
    QFont bold = dialog.font();
    bold.setBold(true);
    dialog.setMinimumWidth(std::max(kLeastWidth, QFontMetrics(bold).horizontalAdvance(texts.Caption) + kTitleButtons));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // The window is shown by the delay below, not by Qt's own guess.
    dialog.setMinimumDuration(INT_MAX);
    dialog.reset();
    bool stopped = false;
    const auto stop = [&] {
        stopped = true;
        state.Stop = true;
        dialog.setLabelText(texts.Stopping);
    };
    // «Отмена», Esc and the window's close box all stop it.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, stop);
    QObject::connect(&dialog, &QDialog::rejected, &dialog, stop);

    std::thread worker([&] {
        try {
            work(state);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });

    // The wait cursor until the window shows, or to the end of a short run.
    bool waitCursor = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto endWaitCursor = [&] {
        if (waitCursor) QApplication::restoreOverrideCursor();
        waitCursor = false;
    };
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    bool shown = false;
    const auto check = [&] {
        if (finished) {
            loop.quit();
            return;
        }
        if (!shown && !stopped && clock.elapsed() >= progressDelay) {
            endWaitCursor();
            shown = true;
            dialog.show();
        }
        const long long total = state.Total;
        const int percent = total > 0 ? int(state.Done * 100 / total) : 0;
        // A modal dialog's setValue handles events: only a new figure.
        if (shown && !stopped && percent != dialog.value()) dialog.setValue(percent);
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(50);
    // Until the window shows, nothing the person does reaches the windows:
    // the map must not change under a run.
    while (!finished && clock.elapsed() < progressDelay) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    check();
    if (!finished) loop.exec();
    worker.join();
    endWaitCursor();
    dialog.hide();
    if (failure) std::rethrow_exception(failure);
    return stopped;
}
