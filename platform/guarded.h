#pragma once
// No exception may cross Qt's event loop: every event handler runs inside
// RunGuarded, which shows an escaping exception in the application's standard
// error box (caption: the application title) and ends only that handler.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

void ShowStandardError(const QString& message);

// Replaces the error box, e.g. for a test that records what would be shown.
// An empty function restores the box.
void SetStandardErrorSink(std::function<void(const QString&)> sink);

void ReportEscapedException(std::exception_ptr error);

template <class Handler>
void RunGuarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportEscapedException(std::current_exception());
    }
}

// Connects a signal to a handler of ours through the guard.
template <class Sender, class Signal, class Receiver, class Handler>
void ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    QObject::connect(sender, signal, receiver, [receiver, handler] { RunGuarded([&] { (receiver->*handler)(); }); });
}
