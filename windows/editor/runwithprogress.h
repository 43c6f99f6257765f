#pragma once
// A long command run away from the window thread, the windows kept drawn:
// for a moment nothing the person does reaches the windows (a short run
// shows nothing but the wait cursor), then a small modal window shows its
// progress, and Esc, «Отмена» or its close box stop it.

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

struct ProgressTexts {
    QString Caption;   // the window's title
    QString Working;   // while it runs
    QString Stopping;  // once stopped, until the work gives up
};

// What the work is handed: set Done and Total as it goes, and end soon
// once Stop is set.
struct ProgressState {
    std::atomic<bool> Stop{false};
    std::atomic<long long> Done{0};
    std::atomic<long long> Total{0};
};

// Runs work on a thread of its own and waits for it, the window thread
// drawing meanwhile. True when the person stopped it (even if the work had
// just ended). An exception of the work reaches the caller.
bool RunWithProgress(const ProgressTexts& texts, QWidget* parent, const std::function<void(ProgressState&)>& work);

// How long a run goes before its progress window shows (milliseconds).
// Tests set 0 to reach the window at once.
void SetProgressWindowDelay(int milliseconds);
