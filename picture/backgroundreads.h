#pragma once
// The one pool of threads every background picture read runs on: the
// opening's read-ahead, the tile pixel cache's readings and the helpers of a
// reading the view waits for. One pool, as many threads as cores, so the
// readers never oversubscribe the machine whoever asks.
//
// Tasks must not wait for one another: each reads what it was given and
// ends, so a task queued behind them always gets its turn.

#include <QThreadPool>
#include <algorithm>
#include <functional>

inline QThreadPool& BackgroundReads() { return *QThreadPool::globalInstance(); }

// How many reads run at once at most: one a core.
inline int BackgroundReaders() { return std::max(1, BackgroundReads().maxThreadCount()); }

// priority: a task of higher priority queued later still starts first (what
// a user waits for ahead of looking files over in the background).
inline void StartBackgroundRead(std::function<void()> task, int priority = 0) {
    BackgroundReads().start(std::move(task), priority);
}
