/*
 * Shares numbered work items among a pool of threads through one atomic counter, while the calling
 * thread sleeps on a condition variable, reports progress and turns a cancel into a stop for the
 * workers.
 */
#include "align/parallelwork.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

bool RunEverywhere(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void(int, int)>& progress, const std::atomic<bool>* cancel) {
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    auto worker = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= count || stop.load() || (cancel && cancel->load())) break;
            work(i);
            const std::lock_guard<std::mutex> hold(lock);
            ++done;
            changed.notify_one();
        }
    };
    std::vector<std::thread> pool;
    // No more threads than items: 3 items with 8 threads asked start 3, and a count of 0 starts
    // none.
    for (int t = 0; t < std::max(1, threads) && t < count; ++t) pool.emplace_back(worker);

    // The count is told at once, so a long run shows its size before the
    // first item is done.
    if (progress) progress(0, count);
    int told = 0;
    {
        std::unique_lock<std::mutex> hold(lock);
        while (done < count && !stop.load()) {
            // Nothing notifies on cancel, so the timeout bounds how long one goes unnoticed here
            // while items run long.
            changed.wait_for(hold, std::chrono::milliseconds(50));
            if (cancel && cancel->load()) stop = true;
            if (progress && done != told && !stop.load()) {
                told = done;
                const int now = done;
                // Released during the callback, so a slow one does not hold up workers counting
                // their items.
                hold.unlock();
                progress(now, count);
                hold.lock();
            }
        }
    }
    for (std::thread& t : pool) t.join();
    return !stop.load() && !(cancel && cancel->load());
}
