#pragma once
// The background side of ReducedPictures: batches of asked levels go
// through three kinds of task on the background readers' pool, none of
// which ever waits for another:
//   look    each path's file identity, in chunks on every reader; then the
//           paths of one file gathered;
//   store   the disk store's reads and writes, one task at a time (the store
//           is one connection), reads first, writes gathered into one each;
//   decode  a file read and every level made, one file at a time a task, as
//           many tasks as readers; a file asked again while on its way is
//           not read twice. Levels made and not yet stored are bounded in
//           bytes: past the bound a decoder ends instead of taking another
//           file, and the store starts decoders again once it has written.
// Results are handed to the owner's thread through a queued call to its
// receiver; the owner stops the work before the receiver goes, and what the
// tasks share lives as long as the last of them.

#include "picture/pictureidentity.h"
#include "picture/reducedstore.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Paths go by the owner's key for them: what comes back names the key, so
// the owner finds the path again without hashing its text.
using ReducedPathKey = uint32_t;

struct ReducedAsk {
    std::string Path;
    uint64_t Levels = 0;  // bit k: level k
    bool Known = false;   // Identity is the path's file already
    PictureIdentity Identity;
    ReducedPathKey Key = 0;
    bool OnlyName = false;  // found by the look: path is the file's one name
    // Only what the disk store holds is wanted (levels got ready ahead of
    // a zoom): a level not stored is told back (ReducedDone::NotStored),
    // never decoded.
    bool OnlyStored = false;
};

struct ReducedDone {
    struct Looked {
        ReducedPathKey Key;
        PictureIdentity Identity;
        bool OnlyName;  // path is the file's one name (ReadPictureIdentity)
    };
    std::vector<Looked> Identified;
    struct Answer {
        PictureIdentity Identity;
        int Level;
        QImage Picture;
    };
    std::vector<Answer> Answers;
    std::vector<ReducedPathKey> Failed;  // paths whose file gives no picture
    struct Missing {
        PictureIdentity Identity;
        uint64_t Levels;  // bit k: level k
    };
    // Levels asked OnlyStored that the store did not hold.
    std::vector<Missing> NotStored;
};

class ReducedWork : public std::enable_shared_from_this<ReducedWork> {
public:
    // storeFolder: for the system; empty: nothing on disk. deliver is
    // queued to receiver whenever something is done and not yet taken.
    ReducedWork(std::string storeFolder, QObject* receiver, std::function<void()> deliver);
    ~ReducedWork();

    // One batch: all of it OnlyStored, or none of it.
    void Ask(std::vector<ReducedAsk> asks);
    ReducedDone TakeDone();
    // Drops what was asked and not started, but for reads of the store
    // alone: cheap, and what a zoom about to come wants.
    void Cancel();
    // Nothing is delivered from now on; stored what was made already.
    void Stop();
    static constexpr int64_t kDefaultInFlightBytes = int64_t(64) << 20;
    // Bytes of levels made and not yet stored, past which no file is decoded.
    void SetInFlightBound(int64_t bytes);
    // The most such bytes there were at once so far.
    int64_t PeakInFlightBytes() const;
    // Drops the file's levels from the store (the next ask decodes it).
    void Forget(const PictureIdentity& identity);
    // Files decoded, and levels found in the store, so far.
    int64_t FilesDecoded() const { return filesDecoded_.load(std::memory_order_relaxed); }
    int64_t LevelsFromStore() const { return levelsFromStore_.load(std::memory_order_relaxed); }

private:
    struct Decoding {
        std::string Path;
        std::vector<ReducedPathKey> Keys;  // every path asking, told when it fails
        uint64_t Levels = 0;
        bool Started = false;
    };
    struct Read {
        uint64_t Generation;
        bool OnlyStored;
        std::vector<ReducedAsk> Asks;  // one a file, all its paths in Decoding's form
        std::vector<std::vector<ReducedPathKey>> Keys;
    };

    struct Looking;
    static constexpr char kKnown = 0, kIdentified = 1, kFailed = 2;
    void Gather(Looking& looking);
    void RunStore();
    void ReadStored(Read& read);
    void RunDecoder();
    void Decode(const PictureIdentity& identity, const std::string& path);
    // Under mutex_.
    void StartStore();
    void StartDecoders();
    void PostDelivery();
    bool StoreBehind() const;

    const std::string storeFolder_;
    std::unique_ptr<ReducedStore> store_;  // made and used by the store task only

    mutable std::mutex mutex_;
    QObject* const receiver_;
    const std::function<void()> deliver_;
    bool stopped_ = false;
    bool deliveryPosted_ = false;
    uint64_t generation_ = 0;
    ReducedDone done_;
    std::deque<Read> reads_;
    std::vector<ReducedStore::Picture> writes_;
    std::vector<PictureIdentity> forgets_;
    // Made and not yet in the store (queued or being written): a read
    // finds them here, or it would find nothing and decode them again.
    std::unordered_map<PictureIdentity, ReducedStore::Picture, PictureIdentityHash> unwritten_;
    int64_t unwrittenBytes_ = 0;
    int64_t peakUnwrittenBytes_ = 0;
    int64_t inFlightBound_ = kDefaultInFlightBytes;
    bool storeRunning_ = false;
    std::unordered_map<PictureIdentity, Decoding, PictureIdentityHash> decoding_;
    std::deque<PictureIdentity> decodeQueue_;
    int decoders_ = 0;
    std::atomic<int64_t> filesDecoded_{0};
    std::atomic<int64_t> levelsFromStore_{0};
};
