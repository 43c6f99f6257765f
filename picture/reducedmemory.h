#pragma once
// Reduced pictures kept in memory, by file identity and level, within a
// bound of bytes; the least recently used given back first, in one go
// down to a little under the bound, so that finding stays a look-up. One thread
// (the user-interface one).

#include "picture/pictureidentity.h"

#include <QImage>
#include <cstdint>
#include <unordered_map>

class ReducedMemory {
public:
    static constexpr int64_t kDefaultBound = int64_t(256) << 20;

    struct Entry {
        QImage Picture;
        uint64_t Used;  // a stamp: using a picture only writes it
    };
    // The picture's entry, or null when it is not kept. The pointer stays
    // good as long as Removals() stays the same. Counts as a use only
    // through Use.
    Entry* Find(const PictureIdentity& identity, int level);
    void Use(Entry* entry) { entry->Used = ++clock_; }
    // How many entries went so far (given back or replaced).
    uint64_t Removals() const { return removals_; }
    // Keeps the picture (replacing one kept under the key), then gives back
    // down to the bound; the picture just put stays, however large. A
    // picture fetched ahead, which nobody shows yet, counts as the least
    // recently used: it goes first, itself included.
    void Put(const PictureIdentity& identity, int level, QImage picture, bool ahead = false);
    // Gives back every level of the file.
    void Forget(const PictureIdentity& identity);
    void SetBound(int64_t bytes);
    int64_t Bytes() const { return bytes_; }

private:
    struct Key {
        PictureIdentity Identity;
        int Level;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept {
            return PictureIdentityHash()(key.Identity) * 31 + size_t(key.Level);
        }
    };
    void GiveBack(const Key& newest);

    std::unordered_map<Key, Entry, KeyHash> kept_;
    uint64_t clock_ = 0;
    uint64_t removals_ = 0;
    int64_t bytes_ = 0;
    int64_t bound_ = kDefaultBound;
};
