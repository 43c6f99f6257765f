#pragma once
// The reduced pictures kept on disk between runs: one SQLite file,
// reduced.sqlite in the cache folder, holding every reduced level of each
// picture, keyed by the file's identity (PictureIdentity). Several copies of
// the program may use it at once (write-ahead log, waits while another copy
// writes). Bounded: past the bound, pictures least recently used are given
// back, all their levels together.
//
// A file there that is not ours or not whole (not a database, another
// program's database, another layout of ours, damage found by a query) is
// renamed aside (reduced.sqlite.damaged) and a new one made, silently. With
// no folder where the file can be made, the store keeps nothing: every Read
// finds nothing, every Write is passed over.
//
// One thread at a time; the store may move between threads.

#include "picture/packedlevel.h"
#include "picture/pictureidentity.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ReducedStore {
public:
    static constexpr int64_t kDefaultBound = int64_t(1) << 30;
    static constexpr const char* kFileName = "reduced.sqlite";

    // folder: a path for the system (not 1251), made when missing; empty:
    // keeps nothing. bound: bytes of stored pixels at most.
    explicit ReducedStore(const std::string& folder, int64_t bound = kDefaultBound);
    ~ReducedStore();
    ReducedStore(const ReducedStore&) = delete;
    ReducedStore& operator=(const ReducedStore&) = delete;

    // Whether a file on disk keeps what is written.
    bool OnDisk() const;

    struct Wanted {
        PictureIdentity Identity;
        int Level = 1;  // past the picture's last level: its last (1 x 1)
    };
    // Each wanted level as stored (Format_RGB32), null where it is not, all
    // in one read. The pictures found count as used now (written once per
    // store and picture, so a run that shows them again writes nothing).
    std::vector<QImage> Read(const std::vector<Wanted>& wanted);

    struct Picture {
        PictureIdentity Identity;
        std::vector<PackedLevel> Levels;  // [k - 1] is level k, the last 1 x 1
    };
    // Stores the pictures, each with every level, in transactions of about
    // TransactionBytes() each (the write-ahead journal holds a whole
    // transaction); other versions of the same files (changed since) are
    // dropped. Then gives back the least recently used pictures down to the
    // bound, and the journal's pages to the file system. False when not
    // everything was stored (no file, another copy held it too long, a full
    // disk).
    bool Write(const std::vector<Picture>& pictures);
    // Drops every stored version of the file (the user asked for its
    // picture anew).
    void Forget(const PictureIdentity& identity);

    static constexpr int64_t kDefaultTransactionBytes = int64_t(16) << 20;
    // Pixel bytes a write transaction takes at most (one picture at least),
    // and the journal's size kept between writes.
    void SetTransactionBytes(int64_t bytes);
    int64_t TransactionBytes() const { return transactionBytes_; }

    void SetBound(int64_t bytes);
    // Bytes of stored pixels now (all copies' writes counted).
    int64_t StoredBytes();

private:
    struct Database;
    void Open();
    void Recover();
    bool Damaged() const;
    void MarkUsed(const std::vector<int64_t>& pictures);
    void GiveBack();
    void Dropped(const std::vector<int64_t>& pictures);
    bool WriteTransaction(const Picture* begin, const Picture* end);
    void ShrinkJournal();

    std::string folder_;
    int64_t bound_;
    int64_t transactionBytes_ = kDefaultTransactionBytes;
    std::unique_ptr<Database> db_;
};
