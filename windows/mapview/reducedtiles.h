#pragma once
// The reduced pictures the map view draws below 100 %, for each tile: from
// the reduced store (ReducedPictures, made when first needed or when an
// opening gets the whole map ready and its disk file exists from an earlier
// run, so a program never zoomed out touches no cache on disk), remembered by tile for the last two
// levels, so that a repaint, or a step out and back in, asks the store again
// only for what has not come, and then by the path's key. Whatever came
// (new pictures, or a file shown that changed) makes the store asked again
// for every tile. Pixels a
// tile owns (drawn on, no file behind them) are averaged here. What is
// remembered holds the store's pictures in memory, so it is bounded too:
// past kRememberedBytes everything is forgotten and asked again.
//
//   ReducedTiles reduced([view] { view->update(); });  // called when pictures came
//   QImage picture = reduced.Of(index, tile, level, tileCount);  // null: not yet
//   reduced.Forget();   // the tiles changed

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PictureTile;
class ReducedPictures;

class ReducedTiles {
public:
    static constexpr int64_t kRememberedBytes = 64 << 20;

    explicit ReducedTiles(std::function<void()> arrived);
    ~ReducedTiles();
    ReducedTiles(const ReducedTiles&) = delete;
    ReducedTiles& operator=(const ReducedTiles&) = delete;

    // Tile index of tileCount tiles, reduced to level (2^level times smaller).
    QImage Of(uint32_t index, const PictureTile& tile, int level, size_t tileCount);
    // Whether Prepare can get anything ready: the store was made, or its
    // file exists from an earlier run (then the store is made now).
    bool CanPrepare();
    // Gets the tile's reduced picture at level into memory ahead of a zoom
    // when the disk store holds it (ReducedPictures::Prepare).
    void Prepare(uint32_t index, const PictureTile& tile, int level, size_t tileCount);
    // The tiles to prepare were all given: their reading starts.
    void PrepareDone();
    // Drops what is remembered: the tiles changed.
    void Forget();
    // What was asked and not started need not come (the view moved on).
    void CancelPending();
    // The picture file at path is read anew (ReducedPictures::Renew).
    void Renew(const std::string& path);

private:
    struct Level {
        int Number = -1;
        std::vector<QImage> Pictures;  // by tile index
    };
    Level& LevelFor(int level, size_t tileCount);
    void MakeStore();
    uint32_t KeyOf(uint32_t index, const PictureTile& tile, size_t tileCount);
    void ForgetPictures();

    std::function<void()> arrived_;
    std::unique_ptr<ReducedPictures> store_;
    std::array<Level, 2> levels_;  // the last used first
    // Each tile's key for its path in the store, by tile index; 0: not taken yet.
    std::vector<uint32_t> keys_;
    std::vector<bool> keyed_;
    int64_t rememberedBytes_ = 0;
};
