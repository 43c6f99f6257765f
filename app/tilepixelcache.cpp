#include "app/tilepixelcache.h"

#include "app/Unit1.h"
#include "app/picture/picturefile.h"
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
    // Tiles of a file whose pixels other tiles hold need no reading.
    bool resized = false;
    const bool shared = ShareWithWanted(resized);
    // What is still queued from the last look may no longer be near: the new
    // look decides, in its own order. Readings under way run to their end.
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        for (const Job& job : queue_) {
            const auto found = requested_.find(job.Tile);
            if (found != requested_.end() && found->second == job.Serial) requested_.erase(found);
            Unread(job.Path);
        }
        queue_.clear();
        for (PictureTile* tile : wanted_) {
            if (requested_.count(tile)) continue;
            // A file is read once at a time; its other tiles share what that
            // reading gives at the next look.
            if (reading_.count(tile->source_)) continue;
            const uint64_t serial = ++nextSerial_;
            requested_[tile] = serial;
            queue_.push_back({tile, serial, tile->source_});
            ++reading_[tile->source_];
        }
        queued = !queue_.empty();
    }
    if (queued) {
        StartWorkers();
        work_.notify_all();
    }
    wanted_.clear();
    Evict();
    // Painted with the next look, not inside this one.
    if (shared) QMetaObject::invokeMethod(view_, [this, resized] { view_->TilePixelsArrived(resized); }, Qt::QueuedConnection);
}

bool TilePixelCache::ShareWithWanted(bool& resized) {
    bool any = false;
    std::erase_if(wanted_, [&](PictureTile* tile) {
        const auto found = shared_.find(tile->source_);
        if (found == shared_.end()) return false;
        requested_.erase(tile);  // a reading under way comes too late now
        Result result{tile, 0, found->second.Picture, true, tile->source_};
        resized |= Apply(result);
        any = true;
        return true;
    });
    return any;
}

void TilePixelCache::Unread(const std::string& path) {
    const auto found = reading_.find(path);
    if (found != reading_.end() && --found->second <= 0) reading_.erase(found);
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
        Result result{job.Tile, job.Serial, QImage(), false, std::move(job.Path)};
        result.Loaded = LoadPictureFile(result.Path, result.Picture);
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
    for (Result& result : results) {
        Unread(result.Path);
        const auto found = requested_.find(result.Tile);
        // The tile went, or its picture changed, while it was being read.
        if (found == requested_.end() || found->second != result.Serial) continue;
        requested_.erase(found);
        resized |= Apply(result);
    }
    Evict();
    // A look at the view follows, which shares or reads for the other tiles
    // of these files, even when a reading's own tile took nothing.
    if (!results.empty()) view_->TilePixelsArrived(resized);
}

bool TilePixelCache::Apply(Result& result) {
    PictureTile* tile = result.Tile;
    // The file's pixels other tiles hold are the ones it shows: one copy of
    // a file for all its tiles.
    if (const auto found = shared_.find(tile->source_); found != shared_.end()) {
        result.Picture = found->second.Picture;
        result.Loaded = true;
    }
    if (!result.Loaded) {
        // The file went or changed into something unreadable since the
        // opening: the tile stays empty, in its place and size, until its
        // picture is read anew.
        if (tile->cached_) Unlist(tile);
        tile->source_.clear();
        tile->outlined_ = false;
        return false;
    }
    tile->picture_ = std::move(result.Picture);
    // A file that changed since the opening shows what it holds now.
    const bool resized = tile->width_ != tile->picture_.width() || tile->height_ != tile->picture_.height();
    tile->width_ = tile->picture_.width();
    tile->height_ = tile->picture_.height();
    Add(tile);
    if (tile->outlined_) {
        // Drawn on a copy of its own, never on the pixels it shares.
        DrawTileOutline(tile->picture_);
        Resize(tile);
    }
    return resized;
}

void TilePixelCache::LoadNow(const std::vector<PictureTile*>& tiles) {
    std::vector<Result> results;
    std::vector<size_t> readerOf;  // for each result, the result whose reading it takes
    std::vector<size_t> reads;     // the results read here: one for each file not in memory
    std::unordered_map<std::string, size_t> firstOfFile;
    for (PictureTile* tile : tiles) {
        if (!tile->picture_.isNull() || tile->source_.empty()) continue;
        requested_.erase(tile);  // a reading under way comes too late now
        const size_t index = results.size();
        results.push_back({tile, 0, QImage(), false, tile->source_});
        const auto [first, isFirst] = firstOfFile.try_emplace(tile->source_, index);
        readerOf.push_back(first->second);
        if (isFirst && !shared_.count(tile->source_)) reads.push_back(index);
    }
    if (results.empty()) return;
    auto readFrom = [&](std::atomic<size_t>& next) {
        for (size_t i = next++; i < reads.size(); i = next++) {
            Result& result = results[reads[i]];
            result.Loaded = LoadPictureFile(result.Path, result.Picture);
        }
    };
    std::atomic<size_t> next{0};
    std::vector<std::thread> helpers;
    const size_t count = std::min(Cores(), reads.size());
    for (size_t i = 1; i < count; ++i) helpers.emplace_back([&] { readFrom(next); });
    readFrom(next);
    for (std::thread& helper : helpers) helper.join();
    bool resized = false;
    for (size_t i = 0; i < results.size(); ++i) {
        Result& result = results[i];
        if (readerOf[i] != i) {
            result.Picture = results[readerOf[i]].Picture;
            result.Loaded = results[readerOf[i]].Loaded;
        }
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
    Count(tile);
    Evict();
}

void TilePixelCache::Resize(PictureTile* tile) {
    if (!tile->cached_) return;
    Uncount(tile);
    Count(tile);
}

void TilePixelCache::Count(PictureTile* tile) {
    tile->sharesPixels_ = false;
    tile->cachedBytes_ = 0;
    if (!tile->source_.empty()) {
        auto found = shared_.find(tile->source_);
        // Outlined pixels are no file's pixels: never the ones shared.
        if (found == shared_.end() && !tile->outlined_) {
            found = shared_.emplace(tile->source_, SharedPixels{tile->picture_, 0}).first;
            bytes_ += tile->picture_.sizeInBytes();
        }
        // The same pixels, not a copy: a reading after the file changed, or
        // a tile drawn on, has its own.
        if (found != shared_.end() && found->second.Picture.constBits() == tile->picture_.constBits()) {
            ++found->second.Users;
            tile->sharesPixels_ = true;
            return;
        }
    }
    tile->cachedBytes_ = tile->picture_.sizeInBytes();
    bytes_ += tile->cachedBytes_;
}

void TilePixelCache::Uncount(PictureTile* tile) {
    if (tile->sharesPixels_) {
        const auto found = shared_.find(tile->source_);
        if (found != shared_.end() && --found->second.Users <= 0) {
            bytes_ -= found->second.Picture.sizeInBytes();
            shared_.erase(found);
        }
    } else {
        bytes_ -= tile->cachedBytes_;
    }
    tile->sharesPixels_ = false;
    tile->cachedBytes_ = 0;
}

void TilePixelCache::Unlist(PictureTile* tile) {
    recent_.erase(tile->cachedAt_);
    Uncount(tile);
    tile->cached_ = false;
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
    reading_.clear();
    for (PictureTile* tile : recent_) {
        tile->cached_ = false;
        tile->cachedBytes_ = 0;
        tile->sharesPixels_ = false;
    }
    recent_.clear();
    shared_.clear();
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
