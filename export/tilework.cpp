/*
 * One mutex guards the queue, the batch counts, the busy count and the first error; only encoding
 * and writing go on outside it. Add counts a job into its batch, a worker counts it out once it is
 * written or dropped, and jobEnded_ then wakes the waiters to look again.
 */
#include "export/tilework.h"

#include "export/tilefolder.h"

#include <cerrno>

TileWork::TileWork(int folder, TileFormat format, int quality, int threads)
    : folder_(folder), format_(format), quality_(quality) {
    // hardware_concurrency may answer 0 when it cannot tell, and with no threads a Wait would
    // never end.
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TileWork::~TileWork() {
    {
        // Jobs not started are dropped: what they read may be going too.
        std::lock_guard lock(mutex_);
        ending_ = true;
        for (Job& job : jobs_) --job.Of->Pending;
        jobs_.clear();
    }
    jobsCame_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TileWork::Add(Job job) {
    {
        std::lock_guard lock(mutex_);
        ++job.Of->Pending;
        jobs_.push_back(std::move(job));
    }
    jobsCame_.notify_one();
}

void TileWork::Wait(const Batch& batch) {
    std::unique_lock lock(mutex_);
    jobEnded_.wait(lock, [&] { return batch.Pending == 0; });
}

void TileWork::WaitAll() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: jobs already taken are still reading their pixels and are
    // counted in busy_.
    jobEnded_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
}

int TileWork::Error() {
    std::lock_guard lock(mutex_);
    return error_;
}

void TileWork::Work() {
    TileEncoder encoder(format_, quality_);
    std::vector<uint8_t> bytes;
    std::unique_lock lock(mutex_);
    for (;;) {
        jobsCame_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // After a failure the job skips the work but still lowers Pending below, or the Wait for
        // its batch would never end.
        int error = error_;
        if (error == 0) {
            ++busy_;
            lock.unlock();
            bool encoded = false;
            try {
                encoded = encoder.Encode(job.Pixels, job.Stride, job.Width, job.Height, bytes);
            } catch (const std::bad_alloc&) {
            }
            error = encoded ? WriteFileAt(folder_, job.Path, bytes.data(), bytes.size()) : ENOMEM;
            lock.lock();
            --busy_;
            if (error != 0 && error_ == 0) error_ = error;
        }
        --job.Of->Pending;
        jobEnded_.notify_all();
    }
}
