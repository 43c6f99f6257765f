#include "picture/readpicturesnow.h"

#include "picture/backgroundreads.h"
#include "picture/picturefile.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared with the helpers, which may start after the reading is over.
struct Batch {
    std::vector<PictureToRead> Pictures;
    int64_t MostBytes = 0;
    std::atomic<size_t> Next{0};
    std::mutex Mutex;
    std::condition_variable Done;
    int Active = 0;       // helpers reading, under Mutex
    bool Closed = false;  // no helper starts any more, under Mutex

    void ReadAll() {
        for (size_t i = Next++; i < Pictures.size(); i = Next++) {
            PictureToRead& picture = Pictures[i];
            picture.Loaded = LoadPictureFile(picture.Path, picture.Picture, MostBytes);
        }
    }
};

}  // namespace

void ReadPicturesNow(std::vector<PictureToRead>& pictures, int64_t mostBytes) {
    if (pictures.empty()) return;
    auto batch = std::make_shared<Batch>();
    batch->Pictures = std::move(pictures);
    batch->MostBytes = mostBytes;
    const size_t helpers = std::min(size_t(BackgroundReaders()), batch->Pictures.size());
    for (size_t i = 1; i < helpers; ++i) {
        StartBackgroundRead([batch] {
            {
                std::lock_guard lock(batch->Mutex);
                if (batch->Closed) return;
                ++batch->Active;
            }
            batch->ReadAll();
            std::lock_guard lock(batch->Mutex);
            if (--batch->Active == 0) batch->Done.notify_all();
        });
    }
    batch->ReadAll();
    {
        // Helpers the pool has not started yet are not waited for: there is
        // nothing left for them.
        std::unique_lock lock(batch->Mutex);
        batch->Closed = true;
        batch->Done.wait(lock, [&] { return batch->Active == 0; });
    }
    pictures = std::move(batch->Pictures);
}
