/*
 * Keeps bytes_ equal to the summed sizes of the pictures in kept_, so every insert and erase
 * adjusts both together. Each erase also raises removals_, which tells holders of a pointer from
 * Find to look it up again. Storing a picture or lowering the bound ends in GiveBack, which evicts
 * by use stamp.
 */
#include "picture/reducedmemory.h"

#include <algorithm>
#include <vector>

ReducedMemory::Entry* ReducedMemory::Find(const PictureIdentity& identity, int level) {
    const auto found = kept_.find(Key{identity, level});
    return found == kept_.end() ? nullptr : &found->second;
}

void ReducedMemory::Put(const PictureIdentity& identity, int level, QImage picture, bool ahead) {
    const Key key{identity, level};
    if (const auto found = kept_.find(key); found != kept_.end()) {
        bytes_ -= found->second.Picture.sizeInBytes();
        kept_.erase(found);
        ++removals_;
    }
    // A null picture still drops the one kept before under its key.
    if (picture.isNull()) return;
    bytes_ += picture.sizeInBytes();
    // The clock's first stamp is 1, so 0 sorts before any picture used.
    kept_.emplace(key, Entry{std::move(picture), ahead ? 0 : ++clock_});
    // Level -1 matches no picture's level, so nothing is spared.
    GiveBack(ahead ? Key{{}, -1} : key);
}

void ReducedMemory::Forget(const PictureIdentity& identity) {
    const size_t before = kept_.size();
    std::erase_if(kept_, [&](const auto& kept) {
        if (!(kept.first.Identity == identity)) return false;
        bytes_ -= kept.second.Picture.sizeInBytes();
        return true;
    });
    removals_ += before - kept_.size();
}

void ReducedMemory::SetBound(int64_t bytes) {
    bound_ = std::max<int64_t>(0, bytes);
    GiveBack(Key{{}, -1});
}

void ReducedMemory::GiveBack(const Key& newest) {
    if (bytes_ <= bound_) return;
    std::vector<std::pair<uint64_t, Key>> order;
    order.reserve(kept_.size());
    // Sorted apart, since the map has no order and is erased from below.
    for (const auto& [key, kept] : kept_) order.emplace_back(kept.Used, key);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // An eighth under the bound: the next pictures fit without another pass.
    const int64_t target = bound_ - bound_ / 8;
    for (const auto& [used, key] : order) {
        // With a bound of 256 MiB, eviction stops at 224 MiB or less.
        if (bytes_ <= target) break;
        // Skipping it can leave bytes_ above the bound.
        if (key == newest) continue;
        const auto found = kept_.find(key);
        bytes_ -= found->second.Picture.sizeInBytes();
        kept_.erase(found);
        ++removals_;
    }
}
