#pragma once
// The pixels of the map view's tiles, read from their files on every core
// when the tiles come near the visible part, and given back, least recently
// seen first, when they take more memory than the bound. Tiles whose pixels
// are their own (set or drawn on) are not counted and never given back.
//
// Tiles of one file share one copy of its pixels (QImage shares them until
// one tile draws on its own, as the outline does), counted once: a file is
// read once for all its tiles near the view, and again only after every one
// of them gave its pixels back.
//
// Everything but the reading runs on the user-interface thread. A reading
// finished on a worker is handed over through the view's event queue, and the
// view paints it then; the view never waits for one unless asked (LoadNow).
//
// Each look at the view goes:
//   const uint64_t scan = cache.BeginScan();
//   for each tile near the visible part, nearest first: cache.Near(tile);
//   cache.EndScan();   // what is near and missing gets read, the rest may go

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class PictureTile;
class TForm1;

class TilePixelCache {
public:
    explicit TilePixelCache(TForm1* view);
    ~TilePixelCache();
    TilePixelCache(const TilePixelCache&) = delete;
    TilePixelCache& operator=(const TilePixelCache&) = delete;

    // A quarter of the physical memory, at most 1 GB.
    static int64_t DefaultBound();
    // Gives pixels back at once down to the new bound.
    void SetBound(int64_t bytes);
    int64_t Bound() const { return bound_; }
    // Bytes of the pixels the cache may give back.
    int64_t Bytes() const { return bytes_; }

    void BeginScan();
    // The tile is near the visible part in this scan: kept, or read when its
    // pixels are missing.
    void Near(PictureTile* tile);
    void EndScan();

    // Reads the pixels of these tiles now, on every core, and waits.
    void LoadNow(const std::vector<PictureTile*>& tiles);

    // The tile got pixels read from its file: counted from now on.
    void Add(PictureTile* tile);
    // The tile's counted pixels changed: their size, or they became its own
    // copy (drawn on).
    void Resize(PictureTile* tile);
    // The tile goes, or its pixels stop being the cache's: no longer counted,
    // and a reading under way for it is thrown away.
    void Forget(PictureTile* tile);
    void ForgetAll();

private:
    struct Job {
        PictureTile* Tile;
        uint64_t Serial;
        std::string Path;
    };
    struct Result {
        PictureTile* Tile;
        uint64_t Serial;
        QImage Picture;
        bool Loaded;
        std::string Path;  // the file read
    };
    void StartWorkers();
    void Work();
    void Deliver();
    // Gives the tile what was read; true when that changed its size.
    bool Apply(Result& result);
    void Evict();
    // A reading of the file queued or under way ended or was dropped.
    void Unread(const std::string& path);
    void Unlist(PictureTile* tile);
    // Counts the tile's pixels: shared with the other tiles of its file when
    // they are the same pixels (or the first of that file), else its own.
    void Count(PictureTile* tile);
    void Uncount(PictureTile* tile);
    // Gives the wanted tiles whose file's pixels are in memory those pixels;
    // true when any got them; resized: when that changed a tile's size.
    bool ShareWithWanted(bool& resized);
    // One copy of a file's pixels and how many counted tiles show it.
    struct SharedPixels {
        QImage Picture;
        int Users = 0;
    };

    TForm1* view_;
    int64_t bound_;
    int64_t bytes_ = 0;
    uint64_t scan_ = 1;  // tiles start at 0: not seen yet
    uint64_t nextSerial_ = 0;
    std::list<PictureTile*> recent_;                         // most recently seen first
    std::unordered_map<PictureTile*, uint64_t> requested_;  // queued or being read
    std::vector<PictureTile*> wanted_;                       // this scan, nearest first
    std::unordered_map<std::string, SharedPixels> shared_;   // by the file's real path
    std::unordered_map<std::string, int> reading_;           // files queued or being read, and how often

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Job> queue_;       // under mutex_
    std::vector<Result> done_;    // under mutex_
    bool deliveryPosted_ = false; // under mutex_
    bool stop_ = false;           // under mutex_
};
