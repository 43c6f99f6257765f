#pragma once
// Waiting for what a real window does: poll with short pauses until a
// condition holds or a deadline passes. Never a long blind sleep.

#include <chrono>
#include <thread>

// Generous, because the machine may be busy; a passing check returns at once.
constexpr int kWaitMs = 20000;

template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = kWaitMs, int pauseMs = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}
