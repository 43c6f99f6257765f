#pragma once
// The pixels of the map view's tiles, read from their files on the
// background readers when the tiles come near the visible part, and given
// back, least recently seen first, when they take more memory than the
// bound. Tiles whose pixels are their own (set or drawn on) are not counted
// and never given back.
//
// The bound holds for what is near the view too: tiles are taken nearest
// first until their pixels would pass it, and the rest wait (blank) until
// the view comes nearer; the nearest one is always taken. A picture larger
// than LargestPicture() is never read.
//
// Tiles of one file share one copy of its pixels (QImage shares them until
// one tile draws on its own, as the outline does), counted once: a file is
// read once for all its tiles near the view, and again only after every one
// of them gave its pixels back.
//
// Everything but the reading runs on the user-interface thread. A reading
// finished in the background is handed over through the event queue, and
// the owner is told (arrived) to paint it; it never waits for one unless
// asked (LoadNow, EndScanNow).
//
// Each look at the view goes:
//   cache.BeginScan();
//   for each tile near the visible part, nearest first: cache.Near(tile);
//   cache.EndScan();   // what is near and missing gets read, the rest may go

#include "windows/mapview/picturetile.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>


class TilePixelCache final : public TilePixelKeeper {
public:
    // arrived: pixels read in the background reached their tiles; resized:
    // a tile's size changed with them (its file changed since it was opened).
    explicit TilePixelCache(std::function<void(bool resized)> arrived);
    ~TilePixelCache();
    TilePixelCache(const TilePixelCache&) = delete;
    TilePixelCache& operator=(const TilePixelCache&) = delete;

    // A quarter of the physical memory, at most 1 GB.
    static int64_t DefaultBound();
    // The most one picture's pixels may take (the default bound): a larger
    // picture is one the program cannot show.
    static int64_t LargestPicture() { return DefaultBound(); }
    // Gives pixels back at once down to the new bound.
    void SetBound(int64_t bytes);
    int64_t Bound() const { return bound_; }
    // Bytes of the pixels the cache may give back; safe to ask from any
    // thread (the opening's read-ahead does).
    int64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }

    void BeginScan();
    // The tile is near the visible part in this scan: kept, or read when its
    // pixels are missing, as long as what is near stays within the bound.
    void Near(PictureTile* tile);
    void EndScan();
    // Ends the scan reading what is near and missing now, and waits.
    void EndScanNow();

    // Reads the pixels of these tiles now, with every background reader, and waits.
    void LoadNow(const std::vector<PictureTile*>& tiles);
    void LoadNow(PictureTile* tile) override { LoadNow(std::vector<PictureTile*>{tile}); }

    // The tile got pixels read from its file: counted from now on.
    void Add(PictureTile* tile) override;
    // The tile's counted pixels changed: their size, or they became its own
    // copy (drawn on).
    void Resize(PictureTile* tile) override;
    // The tile goes, or its pixels stop being the cache's: no longer counted,
    // and a reading under way for it is thrown away.
    void Forget(PictureTile* tile) override;
    void ForgetAll();

private:
    struct Result {
        PictureTile* Tile;
        uint64_t Serial;
        QImage Picture;
        bool Loaded;
        std::string Path;  // the file read
    };
    struct Job {
        PictureTile* Tile;
        uint64_t Serial;
        std::string Path;
    };
    // What the background readings share with the cache; it outlives the
    // cache while a reading still runs.
    struct Readings {
        std::mutex Mutex;
        std::deque<Job> Queue;
        std::vector<Result> Done;
        bool DeliveryPosted = false;
        bool Stop = false;
        int Running = 0;
        QObject* Receiver = nullptr;  // lives on the user-interface thread while !Stop
        std::function<void()> Deliver;
    };
    static void Work(const std::shared_ptr<Readings>& readings);
    // One tile's place in the cache.
    struct Entry {
        uint64_t Seen = 0;     // the last scan that found the tile near the view
        bool Cached = false;   // in recent_, counted in bytes_
        int64_t Bytes = 0;     // its own pixels' bytes; 0 while shared
        bool Shares = false;   // Cached, and showing the pixels shared by its file's tiles
        int64_t Known = 0;     // bytes its pixels took when last in memory
        std::list<PictureTile*>::iterator At;
    };
    void Deliver();
    // Gives the tile what was read; true when that changed its size.
    bool Apply(Result& result);
    void Evict();
    // A reading of the file queued or under way ended or was dropped.
    void Unread(const std::string& path);
    void Unlist(PictureTile* tile, Entry& entry);
    void Count(PictureTile* tile, Entry& entry);
    void Uncount(PictureTile* tile, Entry& entry);
    // The bytes keeping the tile near in this scan would add.
    int64_t NearCost(const PictureTile* tile, const Entry& entry);
    // Gives the wanted tiles whose file's pixels are in memory those pixels;
    // true when any got them; resized: when that changed a tile's size.
    bool ShareWithWanted(bool& resized);
    // One copy of a file's pixels and how many counted tiles show it.
    struct SharedPixels {
        QImage Picture;
        int Users = 0;
    };

    std::function<void(bool)> arrived_;
    int64_t bound_;
    std::atomic<int64_t> bytes_{0};  // changed on the user-interface thread only
    uint64_t scan_ = 1;  // entries start at 0: not seen yet
    uint64_t nextSerial_ = 0;
    int64_t nearBytes_ = 0;                                 // this scan's near tiles
    std::unordered_set<std::string> nearFiles_;             // files counted in nearBytes_
    std::unordered_map<PictureTile*, Entry> entries_;
    std::list<PictureTile*> recent_;                        // most recently seen first
    std::unordered_map<PictureTile*, uint64_t> requested_;  // queued or being read
    std::vector<PictureTile*> wanted_;                      // this scan, nearest first
    std::unordered_map<std::string, SharedPixels> shared_;  // by the file's real path
    std::unordered_map<std::string, int> reading_;          // files queued or being read, and how often
    std::unique_ptr<QObject> receiver_;                     // finished readings come through its queue
    std::shared_ptr<Readings> readings_;
};
