/*
 * Answers each request for a tile's picture at a level from the cheapest place that has it: the
 * tile's own pixels, then the pictures remembered by tile index, then the store, asked by the key
 * of the tile's path. A null answer is not remembered, so the next call asks again. Prepare does
 * nothing without a store, so CanPrepare goes before it and PrepareDone after the last tile.
 */
#include "windows/mapview/reducedtiles.h"

#include "picture/reducedpictures.h"
#include "windows/mapview/picturetile.h"

#include <QObject>
#include <algorithm>
#include <utility>

ReducedTiles::ReducedTiles(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

ReducedTiles::~ReducedTiles() = default;

ReducedTiles::Level& ReducedTiles::LevelFor(int level, size_t tileCount) {
    // The slot not used last gives way: with 2 then 1 held, asking for 3 swaps them and overwrites
    // 1, leaving 3 then 2.
    if (levels_[0].Number != level) {
        std::swap(levels_[0], levels_[1]);
        if (levels_[0].Number != level) levels_[0] = Level{level, {}};
    }
    Level& found = levels_[0];
    if (found.Pictures.size() != tileCount) found.Pictures.assign(tileCount, QImage());
    return found;
}

QImage ReducedTiles::Of(uint32_t index, const PictureTile& tile, int level, size_t tileCount) {
    if (level == 0) return tile.Pixels();
    if (tile.Source().empty()) {
        // Few, and always in memory.
        const QImage& pixels = tile.Pixels();
        if (pixels.isNull()) return pixels;
        // Rounds up, so no edge is lost: 5 pixels at level 1 give (5 + 1) / 2 = 3, and a side
        // never falls below 1.
        const int64_t factor = int64_t(1) << level;
        const int width = int(std::max<int64_t>(1, (pixels.width() + factor - 1) / factor));
        const int height = int(std::max<int64_t>(1, (pixels.height() + factor - 1) / factor));
        return pixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage& remembered = LevelFor(level, tileCount).Pictures[index];
    if (!remembered.isNull()) return remembered;
    if (!store_) MakeStore();
    QImage picture = store_->Get(KeyOf(index, tile, tileCount), level);
    if (picture.isNull()) return picture;
    rememberedBytes_ += picture.sizeInBytes();
    if (rememberedBytes_ > kRememberedBytes) {
        ForgetPictures();
        rememberedBytes_ = picture.sizeInBytes();
    }
    // Looked up again, since ForgetPictures may have emptied the level that the earlier reference
    // pointed into.
    LevelFor(level, tileCount).Pictures[index] = picture;
    return picture;
}

void ReducedTiles::MakeStore() {
    store_ = std::make_unique<ReducedPictures>();
    // What came may replace a picture remembered (its file changed).
    QObject::connect(store_.get(), &ReducedPictures::Arrived, [this] {
        // Done before the callback, so that a repaint it causes asks the store again.
        ForgetPictures();
        arrived_();
    });
}

uint32_t ReducedTiles::KeyOf(uint32_t index, const PictureTile& tile, size_t tileCount) {
    if (keyed_.size() != tileCount) {
        keyed_.assign(tileCount, false);
        keys_.assign(tileCount, 0);
    }
    // Keys outlive ForgetPictures; tiles replaced by as many others need Forget, or they would use
    // the old keys.
    if (!keyed_[index]) {
        keys_[index] = store_->Key(tile.Source());
        keyed_[index] = true;
    }
    return keys_[index];
}

bool ReducedTiles::CanPrepare() {
    if (!store_ && ReducedPictures::StoreExists()) MakeStore();
    return store_ != nullptr;
}

void ReducedTiles::Prepare(uint32_t index, const PictureTile& tile, int level, size_t tileCount) {
    if (!store_ || level < 1 || tile.Source().empty() || !tile.HasPicture()) return;
    store_->Prepare(KeyOf(index, tile, tileCount), level);
}

void ReducedTiles::PrepareDone() {
    if (store_) store_->SendPrepared();
}

void ReducedTiles::ForgetPictures() {
    for (Level& level : levels_) level = Level{};
    rememberedBytes_ = 0;
}

void ReducedTiles::Forget() {
    ForgetPictures();
    keyed_.clear();
    keys_.clear();
}

void ReducedTiles::CancelPending() {
    if (store_) store_->CancelPending();
}

void ReducedTiles::Renew(const std::string& path) {
    // Only a store that was made can hold copies of it.
    if (store_) store_->Renew(path);
}
