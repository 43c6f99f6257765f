#include "windows/mapview/tilepixelcache.h"

#include "picture/backgroundreads.h"
#include "picture/picturefile.h"
#include "windows/mapview/picturetile.h"
#include "picture/readpicturesnow.h"

#include <algorithm>
#include <unistd.h>

TilePixelCache::TilePixelCache(std::function<void(bool resized)> arrived)
    : arrived_(std::move(arrived)), bound_(DefaultBound()), receiver_(std::make_unique<QObject>()),
      readings_(std::make_shared<Readings>()) {
    readings_->Receiver = receiver_.get();
    readings_->Deliver = [this] { Deliver(); };
}

TilePixelCache::~TilePixelCache() {
    {
        std::lock_guard lock(readings_->Mutex);
        readings_->Stop = true;
        readings_->Queue.clear();
    }
    // Deliveries still queued go with the receiver.
    receiver_.reset();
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
    nearBytes_ = 0;
    nearFiles_.clear();
}

int64_t TilePixelCache::NearCost(const PictureTile* tile, const Entry& entry) {
    if (entry.Cached && !entry.Shares) return entry.Bytes;
    if (tile->Source().empty()) return 0;  // its own pixels: not the cache's
    // One copy of a file for all its tiles.
    if (!nearFiles_.insert(tile->Source()).second) return 0;
    if (const auto found = shared_.find(tile->Source()); found != shared_.end()) return found->second.Picture.sizeInBytes();
    // Not read yet: as much as a picture of its size can take.
    return entry.Known > 0 ? entry.Known : 4 * int64_t(tile->Width()) * tile->Height();
}

void TilePixelCache::Near(PictureTile* tile) {
    Entry& entry = entries_[tile];
    const int64_t cost = NearCost(tile, entry);
    // Beyond the bound what is near waits for the view to come nearer; the
    // nearest tile is always shown.
    if (nearBytes_ > 0 && cost > 0 && nearBytes_ + cost > bound_) return;
    nearBytes_ += cost;
    entry.Seen = scan_;
    if (entry.Cached)
        recent_.splice(recent_.begin(), recent_, entry.At);
    else if (!tile->PixelsInMemory() && !tile->Source().empty())
        wanted_.push_back(tile);
}

void TilePixelCache::EndScan() {
    // Tiles of a file whose pixels other tiles hold need no reading.
    bool resized = false;
    const bool shared = ShareWithWanted(resized);
    // What is still queued from the last look may no longer be near: the new
    // look decides, in its own order. Readings under way run to their end.
    int start = 0;
    {
        std::lock_guard lock(readings_->Mutex);
        for (const Job& job : readings_->Queue) {
            const auto found = requested_.find(job.Tile);
            if (found != requested_.end() && found->second == job.Serial) requested_.erase(found);
            Unread(job.Path);
        }
        readings_->Queue.clear();
        for (PictureTile* tile : wanted_) {
            if (requested_.count(tile)) continue;
            // A file is read once at a time; its other tiles share what that
            // reading gives at the next look.
            if (reading_.count(tile->Source())) continue;
            const uint64_t serial = ++nextSerial_;
            requested_[tile] = serial;
            readings_->Queue.push_back({tile, serial, tile->Source()});
            ++reading_[tile->Source()];
        }
        const int most = BackgroundReaders();
        start = std::min(most - readings_->Running, int(readings_->Queue.size()));
        start = std::max(start, 0);
        readings_->Running += start;
    }
    for (int i = 0; i < start; ++i) StartBackgroundRead([readings = readings_] { Work(readings); });
    wanted_.clear();
    Evict();
    // Painted with the next look, not inside this one.
    if (shared)
        QMetaObject::invokeMethod(receiver_.get(), [this, resized] { arrived_(resized); }, Qt::QueuedConnection);
}

void TilePixelCache::EndScanNow() {
    std::vector<PictureTile*> wanted;
    wanted.swap(wanted_);
    LoadNow(wanted);
    Evict();
}

bool TilePixelCache::ShareWithWanted(bool& resized) {
    bool any = false;
    std::erase_if(wanted_, [&](PictureTile* tile) {
        const auto found = shared_.find(tile->Source());
        if (found == shared_.end()) return false;
        requested_.erase(tile);  // a reading under way comes too late now
        Result result{tile, 0, found->second.Picture, true, tile->Source()};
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

void TilePixelCache::Work(const std::shared_ptr<Readings>& readings) {
    for (;;) {
        Job job;
        {
            std::lock_guard lock(readings->Mutex);
            if (readings->Stop || readings->Queue.empty()) {
                --readings->Running;
                return;
            }
            job = std::move(readings->Queue.front());
            readings->Queue.pop_front();
        }
        Result result{job.Tile, job.Serial, QImage(), false, std::move(job.Path)};
        result.Loaded = LoadPictureFile(result.Path, result.Picture, LargestPicture());
        std::lock_guard lock(readings->Mutex);
        if (readings->Stop) {
            --readings->Running;
            return;
        }
        readings->Done.push_back(std::move(result));
        // Queued to the receiver: run on its thread, dropped with it.
        if (!readings->DeliveryPosted)
            QMetaObject::invokeMethod(readings->Receiver, readings->Deliver, Qt::QueuedConnection);
        readings->DeliveryPosted = true;
    }
}

void TilePixelCache::Deliver() {
    std::vector<Result> results;
    {
        std::lock_guard lock(readings_->Mutex);
        results.swap(readings_->Done);
        readings_->DeliveryPosted = false;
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
    if (!results.empty()) arrived_(resized);
}

bool TilePixelCache::Apply(Result& result) {
    PictureTile* tile = result.Tile;
    // The file's pixels other tiles hold are the ones it shows: one copy of
    // a file for all its tiles.
    if (const auto found = shared_.find(tile->Source()); found != shared_.end()) {
        result.Picture = found->second.Picture;
        result.Loaded = true;
    }
    if (!result.Loaded) {
        // The file went or changed into something unreadable since the
        // opening: the tile stays empty, in its place and size, until its
        // picture is read anew.
        Forget(tile);
        tile->LoseFile();
        return false;
    }
    const bool resized = tile->TakeFilePixels(std::move(result.Picture));
    Add(tile);
    return resized;
}

void TilePixelCache::LoadNow(const std::vector<PictureTile*>& tiles) {
    std::vector<Result> results;
    std::vector<size_t> readerOf;  // for each result, the read it takes, or none
    std::vector<PictureToRead> reads;  // one for each file not in memory
    std::unordered_map<std::string, size_t> readOfFile;
    constexpr size_t kNone = size_t(-1);
    for (PictureTile* tile : tiles) {
        if (tile->PixelsInMemory() || tile->Source().empty()) continue;
        requested_.erase(tile);  // a reading under way comes too late now
        results.push_back({tile, 0, QImage(), false, tile->Source()});
        // Tiles whose file's pixels are in memory share them, even if those
        // go while the others are applied.
        size_t read = kNone;
        if (const auto found = shared_.find(tile->Source()); found != shared_.end()) {
            results.back().Picture = found->second.Picture;
            results.back().Loaded = true;
        } else {
            const auto [at, first] = readOfFile.try_emplace(tile->Source(), reads.size());
            if (first) reads.push_back({tile->Source(), QImage(), false});
            read = at->second;
        }
        readerOf.push_back(read);
    }
    if (results.empty()) return;
    ReadPicturesNow(reads, LargestPicture());
    bool resized = false;
    for (size_t i = 0; i < results.size(); ++i) {
        Result& result = results[i];
        if (readerOf[i] != kNone) {
            result.Picture = reads[readerOf[i]].Picture;
            result.Loaded = reads[readerOf[i]].Loaded;
        }
        entries_[result.Tile].Seen = scan_;
        resized |= Apply(result);
    }
    Evict();
    arrived_(resized);
}

void TilePixelCache::Add(PictureTile* tile) {
    Entry& entry = entries_[tile];
    if (entry.Cached) Unlist(tile, entry);
    recent_.push_front(tile);
    entry.At = recent_.begin();
    entry.Cached = true;
    Count(tile, entry);
    Evict();
}

void TilePixelCache::Resize(PictureTile* tile) {
    const auto found = entries_.find(tile);
    if (found == entries_.end() || !found->second.Cached) return;
    Uncount(tile, found->second);
    Count(tile, found->second);
}

void TilePixelCache::Count(PictureTile* tile, Entry& entry) {
    const QImage& pixels = tile->Pixels();
    entry.Shares = false;
    entry.Bytes = 0;
    entry.Known = pixels.sizeInBytes();
    if (!tile->Source().empty()) {
        auto found = shared_.find(tile->Source());
        // Outlined pixels are no file's pixels: never the ones shared.
        if (found == shared_.end() && !tile->Outlined()) {
            found = shared_.emplace(tile->Source(), SharedPixels{pixels, 0}).first;
            bytes_ += pixels.sizeInBytes();
        }
        // The same pixels, not a copy: a reading after the file changed, or
        // a tile drawn on, has its own.
        if (found != shared_.end() && found->second.Picture.constBits() == pixels.constBits()) {
            ++found->second.Users;
            entry.Shares = true;
            return;
        }
    }
    entry.Bytes = pixels.sizeInBytes();
    bytes_ += entry.Bytes;
}

void TilePixelCache::Uncount(PictureTile* tile, Entry& entry) {
    if (entry.Shares) {
        const auto found = shared_.find(tile->Source());
        if (found != shared_.end() && --found->second.Users <= 0) {
            bytes_ -= found->second.Picture.sizeInBytes();
            shared_.erase(found);
        }
    } else {
        bytes_ -= entry.Bytes;
    }
    entry.Shares = false;
    entry.Bytes = 0;
}

void TilePixelCache::Unlist(PictureTile* tile, Entry& entry) {
    recent_.erase(entry.At);
    Uncount(tile, entry);
    entry.Cached = false;
}

void TilePixelCache::Forget(PictureTile* tile) {
    requested_.erase(tile);
    const auto found = entries_.find(tile);
    if (found == entries_.end()) return;
    if (found->second.Cached) Unlist(tile, found->second);
    entries_.erase(found);
}

void TilePixelCache::ForgetAll() {
    {
        std::lock_guard lock(readings_->Mutex);
        readings_->Queue.clear();
    }
    requested_.clear();
    reading_.clear();
    entries_.clear();
    recent_.clear();
    shared_.clear();
    wanted_.clear();
    nearFiles_.clear();
    nearBytes_ = 0;
    bytes_ = 0;
}

void TilePixelCache::Evict() {
    while (bytes_ > bound_ && !recent_.empty()) {
        PictureTile* tile = recent_.back();
        Entry& entry = entries_[tile];
        // What is near the view now stays, even beyond the bound.
        if (entry.Seen == scan_) break;
        Unlist(tile, entry);
        tile->DropPixels();
    }
}
