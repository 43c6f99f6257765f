#include "app/tilepixelcache.h"

#include "app/Unit1.h"
#include "app/picturefile.h"
#include "app/picturetile.h"
#include "app/tileoutline.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace {

size_t Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

TilePixelCache::TilePixelCache(TForm1* view) : view_(view), bound_(DefaultBound()) {}

TilePixelCache::~TilePixelCache() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

int64_t TilePixelCache::DefaultBound() {
    constexpr int64_t kMost = int64_t(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return kMost;
    return std::min(kMost, int64_t(pages) * pageSize / 4);
}

void TilePixelCache::SetBound(int64_t bytes) {
    bound_ = std::max<int64_t>(0, bytes);
    Evict();
}

void TilePixelCache::BeginScan() {
    ++scan_;
    wanted_.clear();
}

void TilePixelCache::Near(PictureTile* tile) {
    tile->seenInScan_ = scan_;
    if (tile->cached_)
        recent_.splice(recent_.begin(), recent_, tile->cachedAt_);
    else if (tile->picture_.isNull() && !tile->source_.empty())
        wanted_.push_back(tile);
}

void TilePixelCache::EndScan() {
    // What is still queued from the last look may no longer be near: the new
    // look decides, in its own order. Readings under way run to their end.
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        for (const Job& job : queue_) {
            const auto found = requested_.find(job.Tile);
            if (found != requested_.end() && found->second == job.Serial) requested_.erase(found);
        }
        queue_.clear();
        for (PictureTile* tile : wanted_) {
            if (requested_.count(tile)) continue;
            const uint64_t serial = ++nextSerial_;
            requested_[tile] = serial;
            queue_.push_back({tile, serial, tile->source_});
        }
    }
    if (!queue_.empty()) {
        StartWorkers();
        work_.notify_all();
    }
    wanted_.clear();
    Evict();
}

void TilePixelCache::StartWorkers() {
    if (!workers_.empty()) return;
    for (size_t i = 0; i < Cores(); ++i) workers_.emplace_back([this] { Work(); });
}

void TilePixelCache::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Result result{job.Tile, job.Serial, QImage(), false};
        result.Loaded = LoadPictureFile(job.Path, result.Picture);
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            done_.push_back(std::move(result));
            post = !deliveryPosted_;
            deliveryPosted_ = true;
        }
        // Queued to the view: dropped with it, run on its thread.
        if (post) QMetaObject::invokeMethod(view_, [this] { Deliver(); }, Qt::QueuedConnection);
    }
}

void TilePixelCache::Deliver() {
    std::vector<Result> results;
    {
        std::lock_guard lock(mutex_);
        results.swap(done_);
        deliveryPosted_ = false;
    }
    bool resized = false;
    bool arrived = false;
    for (Result& result : results) {
        const auto found = requested_.find(result.Tile);
        // The tile went, or its picture changed, while it was being read.
        if (found == requested_.end() || found->second != result.Serial) continue;
        requested_.erase(found);
        resized |= Apply(result);
        arrived = true;
    }
    Evict();
    if (arrived) view_->TilePixelsArrived(resized);
}

bool TilePixelCache::Apply(Result& result) {
    PictureTile* tile = result.Tile;
    if (!result.Loaded) {
        // The file went or changed into something unreadable since the
        // opening: the tile stays empty, in its place and size, until its
        // picture is read anew.
        tile->source_.clear();
        tile->outlined_ = false;
        return false;
    }
    tile->picture_ = std::move(result.Picture);
    if (tile->outlined_) DrawTileOutline(tile->picture_);
    // A file that changed since the opening shows what it holds now.
    const bool resized = tile->width_ != tile->picture_.width() || tile->height_ != tile->picture_.height();
    tile->width_ = tile->picture_.width();
    tile->height_ = tile->picture_.height();
    Add(tile);
    return resized;
}

void TilePixelCache::LoadNow(const std::vector<PictureTile*>& tiles) {
    std::vector<Result> results;
    for (PictureTile* tile : tiles) {
        if (!tile->picture_.isNull() || tile->source_.empty()) continue;
        requested_.erase(tile);  // a reading under way comes too late now
        results.push_back({tile, 0, QImage(), false});
    }
    if (results.empty()) return;
    auto readFrom = [&](std::atomic<size_t>& next) {
        for (size_t i = next++; i < results.size(); i = next++)
            results[i].Loaded = LoadPictureFile(results[i].Tile->source_, results[i].Picture);
    };
    std::atomic<size_t> next{0};
    std::vector<std::thread> helpers;
    const size_t count = std::min(Cores(), results.size());
    for (size_t i = 1; i < count; ++i) helpers.emplace_back([&] { readFrom(next); });
    readFrom(next);
    for (std::thread& helper : helpers) helper.join();
    bool resized = false;
    for (Result& result : results) {
        result.Tile->seenInScan_ = scan_;
        resized |= Apply(result);
    }
    Evict();
    view_->TilePixelsArrived(resized);
}

void TilePixelCache::Add(PictureTile* tile) {
    if (tile->cached_) Unlist(tile);
    recent_.push_front(tile);
    tile->cachedAt_ = recent_.begin();
    tile->cached_ = true;
    tile->cachedBytes_ = tile->picture_.sizeInBytes();
    bytes_ += tile->cachedBytes_;
    Evict();
}

void TilePixelCache::Resize(PictureTile* tile) {
    if (!tile->cached_) return;
    bytes_ += tile->picture_.sizeInBytes() - tile->cachedBytes_;
    tile->cachedBytes_ = tile->picture_.sizeInBytes();
}

void TilePixelCache::Unlist(PictureTile* tile) {
    recent_.erase(tile->cachedAt_);
    bytes_ -= tile->cachedBytes_;
    tile->cached_ = false;
    tile->cachedBytes_ = 0;
}

void TilePixelCache::Forget(PictureTile* tile) {
    requested_.erase(tile);
    if (tile->cached_) Unlist(tile);
}

void TilePixelCache::ForgetAll() {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    requested_.clear();
    for (PictureTile* tile : recent_) {
        tile->cached_ = false;
        tile->cachedBytes_ = 0;
    }
    recent_.clear();
    bytes_ = 0;
}

void TilePixelCache::Evict() {
    while (bytes_ > bound_ && !recent_.empty()) {
        PictureTile* tile = recent_.back();
        // What is near the view now stays, even beyond the bound.
        if (tile->seenInScan_ == scan_) break;
        Unlist(tile);
        tile->picture_ = QImage();
    }
}
