/*
 * Renders bands on a second thread while the calling thread writes them, with two buffers going
 * round between free and ready. The mutex guards both queues and the flags; Next and write run
 * outside it, so one band can be made while the other is written. The maker's end, whether by the
 * last band, a stop or an exception, is told through made.
 */
#include "export/bandpipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

bool RunBandPipeline(BandRenderer& renderer, const std::function<bool(const OutputBand&)>& write) {
    OutputBand bands[2];
    std::deque<OutputBand*> free{&bands[0], &bands[1]}, ready;
    std::mutex mutex;
    std::condition_variable changed;
    bool made = false, stop = false;
    std::exception_ptr failure;

    std::thread maker([&] {
        try {
            for (;;) {
                OutputBand* band = nullptr;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || !free.empty(); });
                    if (stop) break;
                    band = free.front();
                    free.pop_front();
                }
                const bool more = renderer.Next(*band);
                std::lock_guard lock(mutex);
                if (!more) break;
                ready.push_back(band);
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        made = true;
        changed.notify_all();
    });

    bool written = true;
    for (;;) {
        OutputBand* band = nullptr;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return made || !ready.empty(); });
            // made alone does not end the loop: bands still in ready are written first, even when
            // the maker failed.
            if (ready.empty()) break;  // all made, all written
            band = ready.front();
            ready.pop_front();
        }
        written = write(*band);
        std::lock_guard lock(mutex);
        free.push_back(band);
        if (!written) stop = true;
        changed.notify_all();
        if (!written) break;
    }
    maker.join();
    // After the join the maker is gone, so failure is read without the lock.
    if (failure) std::rethrow_exception(failure);
    return written;
}
