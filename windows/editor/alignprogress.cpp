#include "windows/editor/alignprogress.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <thread>

namespace {

int progressDelay = 400;

}  // namespace

void SetAlignProgressDelay(int milliseconds) { progressDelay = milliseconds < 0 ? 0 : milliseconds; }

AlignResult AlignMapShowingProgress(const std::vector<AlignPiece>& pieces, AlignOptions options, QWidget* parent) {
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> finished{false};
    AlignResult result;
    std::exception_ptr failure;
    options.Cancel = &cancel;
    options.Progress = [&](int d, int t) {
        done = d;
        total = t;
    };

    QProgressDialog dialog(QStringLiteral("Подгонка карты..."), QStringLiteral("Отмена"), 0, 100, parent);
    dialog.setWindowTitle(QStringLiteral("Подогнать всю карту"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // The window is shown by the delay below, not by Qt's own guess.
    dialog.setMinimumDuration(INT_MAX);
    dialog.reset();
    bool stopped = false;
    const auto stop = [&] {
        stopped = true;
        cancel = true;
        dialog.setLabelText(QStringLiteral("Подгонка прерывается..."));
    };
    // «Отмена», Esc and the window's close box all stop it.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, stop);
    QObject::connect(&dialog, &QDialog::rejected, &dialog, stop);

    std::thread worker([&] {
        try {
            result = AlignMap(pieces, options);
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
        const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 0;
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
    if (stopped) {
        // Stopped late, once the run had ended: still as it was.
        result.Cancelled = true;
        for (AlignedPiece& piece : result.Pieces) {
            piece.Moved = false;
            piece.Reason = AlignReason::Cancelled;
        }
    }
    return result;
}
