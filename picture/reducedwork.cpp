#include "picture/reducedwork.h"

#include "picture/backgroundreads.h"
#include "picture/picturefile.h"
#include "picture/pictureinfoin.h"
#include "picture/picturereducer.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

// A picture larger than this is not decoded (a file may claim any size):
// a quarter of the memory, at most 1 GB, as for the view's own pixels.
// Levels taking more than this (a picture of some 10,000 x 10,000 pixels)
// are not stored: one would crowd out thousands of others, and SQLite takes
// no value past 1 GB. Such a picture is decoded again when asked.
constexpr int64_t kMostStoredBytes = int64_t(128) << 20;

int64_t PackedBytes(const ReducedStore::Picture& picture) {
    int64_t bytes = 0;
    for (const PackedLevel& level : picture.Levels) bytes += level.Pixels.size();
    return bytes;
}

// Level k of a picture made and not yet written (past its last: its last).
const PackedLevel& MadeLevel(const ReducedStore::Picture& made, int level) {
    return made.Levels[size_t(std::min<int>(level, int(made.Levels.size()))) - 1];
}

// Pixel bytes the store writes in one go at most (one picture at least):
// a read the view waits for goes between two such writes, so it waits for
// one of them at most, not for everything made meanwhile.
constexpr int64_t kWriteSliceBytes = int64_t(1) << 20;

// Looking files over for changes goes behind what a view waits for: a
// period's looks at a whole map of 100,000 names take the readers a while.
constexpr int kLookPriority = -1;

int64_t MostDecodedBytes() {
    constexpr int64_t kMost = int64_t(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? std::min(kMost, int64_t(pages) * pageSize / 4) : kMost;
}

}  // namespace

ReducedWork::ReducedWork(std::string storeFolder, QObject* receiver, std::function<void()> deliver)
    : storeFolder_(std::move(storeFolder)), receiver_(receiver), deliver_(std::move(deliver)) {}

ReducedWork::~ReducedWork() = default;

// A batch's paths are looked at in chunks on every reader; the chunk that
// ends last gathers the batch (no task waits for another).
struct ReducedWork::Looking {
    std::vector<ReducedAsk> Asks;
    std::vector<char> Outcome;  // for each ask: kKnown, kIdentified or kFailed
    std::atomic<size_t> Left;
    uint64_t Generation;
    bool OnlyStored;
};

void ReducedWork::Ask(std::vector<ReducedAsk> asks) {
    if (asks.empty()) return;
    // As many chunks as readers for a view's worth of paths; no more than
    // 2048 paths a chunk, so that other work is not held up long.
    const size_t kChunk = std::clamp<size_t>((asks.size() + BackgroundReaders() - 1) / size_t(BackgroundReaders()), 64, 2048);
    auto looking = std::make_shared<Looking>();
    looking->Outcome.assign(asks.size(), kKnown);
    looking->OnlyStored = asks.front().OnlyStored;
    looking->Asks = std::move(asks);
    const size_t count = looking->Asks.size();
    const bool onlyLooks =
        std::all_of(looking->Asks.begin(), looking->Asks.end(), [](const ReducedAsk& ask) { return ask.Levels == 0; });
    looking->Left = (count + kChunk - 1) / kChunk;
    {
        std::lock_guard lock(mutex_);
        looking->Generation = generation_;
    }
    for (size_t from = 0; from < count; from += kChunk)
        StartBackgroundRead([self = shared_from_this(), looking, from, to = std::min(count, from + kChunk)] {
            // Each name looked at in its folder, held open while the paths
            // stay in it (they come folder by folder).
            int folder = -1;
            std::string_view folderPath;
            for (size_t i = from; i < to; ++i) {
                ReducedAsk& ask = looking->Asks[i];
                if (ask.Known) continue;
                const size_t slash = ask.Path.rfind('/');
                bool read;
                if (slash == std::string::npos || slash == 0) {
                    read = ReadPictureIdentity(ask.Path, ask.Identity, &ask.OnlyName);
                } else {
                    const std::string_view inFolder(ask.Path.data(), slash);
                    if (inFolder != folderPath) {
                        CloseFolder(folder);
                        folder = OpenFolder(std::string(inFolder));
                        folderPath = inFolder;
                    }
                    read = ReadPictureIdentityIn(folder, ask.Path.substr(slash + 1), ask.Identity, &ask.OnlyName);
                }
                looking->Outcome[i] = read ? kIdentified : kFailed;
            }
            CloseFolder(folder);
            if (looking->Left.fetch_sub(1, std::memory_order_acq_rel) == 1) self->Gather(*looking);
        }, onlyLooks ? kLookPriority : 0);
}

ReducedDone ReducedWork::TakeDone() {
    std::lock_guard lock(mutex_);
    deliveryPosted_ = false;
    return std::exchange(done_, ReducedDone());
}

void ReducedWork::Cancel() {
    std::lock_guard lock(mutex_);
    ++generation_;
    std::erase_if(reads_, [](const Read& read) { return !read.OnlyStored; });
    for (const PictureIdentity& identity : decodeQueue_) decoding_.erase(identity);
    decodeQueue_.clear();
}

void ReducedWork::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    reads_.clear();
    for (const PictureIdentity& identity : decodeQueue_) decoding_.erase(identity);
    decodeQueue_.clear();
}

void ReducedWork::SetInFlightBound(int64_t bytes) {
    std::lock_guard lock(mutex_);
    inFlightBound_ = std::max<int64_t>(0, bytes);
}

int64_t ReducedWork::PeakInFlightBytes() const {
    std::lock_guard lock(mutex_);
    return peakUnwrittenBytes_;
}

void ReducedWork::Forget(const PictureIdentity& identity) {
    std::lock_guard lock(mutex_);
    if (const auto made = unwritten_.find(identity); made != unwritten_.end()) {
        // Still queued: never written at all.
        std::erase_if(writes_, [&](const ReducedStore::Picture& write) { return write.Identity == identity; });
        unwrittenBytes_ -= PackedBytes(made->second);
        unwritten_.erase(made);
    }
    forgets_.push_back(identity);
    StartStore();
}

bool ReducedWork::StoreBehind() const { return unwrittenBytes_ > inFlightBound_; }

void ReducedWork::PostDelivery() {
    if (stopped_ || deliveryPosted_) return;
    deliveryPosted_ = true;
    QMetaObject::invokeMethod(receiver_, deliver_, Qt::QueuedConnection);
}

void ReducedWork::Gather(Looking& looking) {
    // One entry a file: its levels and every path naming it.
    std::unordered_map<PictureIdentity, size_t, PictureIdentityHash> index;
    Read read{looking.Generation, looking.OnlyStored, {}, {}};
    std::vector<ReducedDone::Looked> identified;
    std::vector<ReducedPathKey> failed;
    for (size_t i = 0; i < looking.Asks.size(); ++i) {
        ReducedAsk& ask = looking.Asks[i];
        if (looking.Outcome[i] == kFailed) {
            failed.push_back(ask.Key);
            continue;
        }
        if (looking.Outcome[i] == kIdentified) identified.push_back({ask.Key, ask.Identity, ask.OnlyName});
        const auto [at, added] = index.emplace(ask.Identity, read.Asks.size());
        if (added) {
            read.Asks.push_back(
                ReducedAsk{std::move(ask.Path), ask.Levels, true, ask.Identity, ask.Key, false, looking.OnlyStored});
            read.Keys.emplace_back();
        } else {
            read.Asks[at->second].Levels |= ask.Levels;
        }
        read.Keys[at->second].push_back(ask.Key);
    }
    // Levels made and not yet written are answered here: the store may be
    // busy writing, and these are what a zoom step right after a decoding
    // asks for. Taken under the lock, unpacked outside it.
    std::vector<std::pair<ReducedDone::Answer, PackedLevel>> made;
    {
        std::lock_guard lock(mutex_);
        for (ReducedAsk& ask : read.Asks) {
            const auto found = ask.Levels ? unwritten_.find(ask.Identity) : unwritten_.end();
            if (found == unwritten_.end()) continue;
            for (uint64_t levels = ask.Levels; levels; levels &= levels - 1) {
                const int level = __builtin_ctzll(levels);
                made.push_back({{ask.Identity, level, {}}, MadeLevel(found->second, level)});
            }
            ask.Levels = 0;
        }
    }
    for (auto& [answer, packed] : made)
        answer.Picture = UnpackLevel(packed.Width, packed.Height, packed.Pixels.constData(), packed.Pixels.size());
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    for (auto& [answer, packed] : made) done_.Answers.push_back(std::move(answer));
    done_.Identified.insert(done_.Identified.end(), std::make_move_iterator(identified.begin()),
                            std::make_move_iterator(identified.end()));
    done_.Failed.insert(done_.Failed.end(), std::make_move_iterator(failed.begin()),
                        std::make_move_iterator(failed.end()));
    if (!identified.empty() || !failed.empty() || !made.empty()) PostDelivery();
    // Looks alone (a file checked for changes) want nothing read.
    if (std::none_of(read.Asks.begin(), read.Asks.end(), [](const ReducedAsk& ask) { return ask.Levels != 0; })) return;
    reads_.push_back(std::move(read));
    StartStore();
}

void ReducedWork::StartStore() {
    if (storeRunning_) return;
    storeRunning_ = true;
    StartBackgroundRead([self = shared_from_this()] { self->RunStore(); });
}

void ReducedWork::RunStore() {
    for (;;) {
        std::optional<Read> read;
        std::vector<ReducedStore::Picture> writes;
        std::vector<PictureIdentity> forgets;
        {
            std::lock_guard lock(mutex_);
            forgets.swap(forgets_);
            // Reads first, also while the decoders wait for the writes:
            // they are what the view waits for, and a level they miss is
            // decoded only once the writes made room. Writes go a slice at
            // a time, so a read waits for one slice at most.
            while (!reads_.empty() && !read) {
                if (reads_.front().Generation == generation_ || reads_.front().OnlyStored) read = std::move(reads_.front());
                reads_.pop_front();
            }
            if (!read) {
                size_t slice = 0;
                for (int64_t bytes = 0; slice < writes_.size() && (slice == 0 || bytes < kWriteSliceBytes); ++slice)
                    bytes += PackedBytes(writes_[slice]);
                writes.assign(std::make_move_iterator(writes_.begin()), std::make_move_iterator(writes_.begin() + std::ptrdiff_t(slice)));
                writes_.erase(writes_.begin(), writes_.begin() + std::ptrdiff_t(slice));
            }
            if (!read && writes.empty() && forgets.empty()) {
                storeRunning_ = false;
                return;
            }
        }
        if (!store_) store_ = std::make_unique<ReducedStore>(storeFolder_);
        for (const PictureIdentity& identity : forgets) store_->Forget(identity);
        if (read) {
            ReadStored(*read);
            continue;
        }
        if (!writes.empty()) store_->Write(writes);
        std::lock_guard lock(mutex_);
        for (const ReducedStore::Picture& written : writes) {
            const auto made = unwritten_.find(written.Identity);
            if (made == unwritten_.end()) continue;  // forgotten meanwhile
            unwrittenBytes_ -= PackedBytes(made->second);
            unwritten_.erase(made);
        }
        StartDecoders();
    }
}

void ReducedWork::ReadStored(Read& read) {
    std::vector<ReducedStore::Wanted> wanted;
    std::vector<size_t> of;  // the ask of each wanted level
    for (size_t i = 0; i < read.Asks.size(); ++i)
        for (uint64_t levels = read.Asks[i].Levels; levels; levels &= levels - 1) {
            wanted.push_back({read.Asks[i].Identity, __builtin_ctzll(levels)});
            of.push_back(i);
        }
    const std::vector<QImage> found = store_->Read(wanted);
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    for (size_t k = 0; k < wanted.size(); ++k) {
        ReducedAsk& ask = read.Asks[of[k]];
        QImage picture = found[k];
        if (picture.isNull()) {
            const auto made = unwritten_.find(wanted[k].Identity);
            if (made == unwritten_.end()) continue;
            const PackedLevel& level = MadeLevel(made->second, wanted[k].Level);
            picture = UnpackLevel(level.Width, level.Height, level.Pixels.constData(), level.Pixels.size());
        } else {
            levelsFromStore_.fetch_add(1, std::memory_order_relaxed);
        }
        done_.Answers.push_back({wanted[k].Identity, wanted[k].Level, picture});
        ask.Levels &= ~(uint64_t(1) << wanted[k].Level);
    }
    for (size_t i = 0; i < read.Asks.size(); ++i) {
        ReducedAsk& ask = read.Asks[i];
        if (!ask.Levels) continue;
        if (read.OnlyStored) {
            done_.NotStored.push_back({ask.Identity, ask.Levels});
            continue;
        }
        auto [at, added] = decoding_.try_emplace(ask.Identity);
        Decoding& decoding = at->second;
        if (added) {
            decoding.Path = ask.Path;
            decodeQueue_.push_back(ask.Identity);
        }
        decoding.Levels |= ask.Levels;
        decoding.Keys.insert(decoding.Keys.end(), read.Keys[i].begin(), read.Keys[i].end());
    }
    if (!done_.Answers.empty() || !done_.NotStored.empty()) PostDelivery();
    StartDecoders();
}

void ReducedWork::StartDecoders() {
    while (decoders_ < BackgroundReaders() && decoders_ < int(decodeQueue_.size()) && !StoreBehind()) {
        ++decoders_;
        StartBackgroundRead([self = shared_from_this()] { self->RunDecoder(); });
    }
}

void ReducedWork::RunDecoder() {
    for (;;) {
        PictureIdentity identity;
        std::string path;
        {
            std::lock_guard lock(mutex_);
            // Past the bound the decoder ends rather than waits: the store
            // starts decoders again once it has written.
            if (stopped_ || decodeQueue_.empty() || StoreBehind()) {
                --decoders_;
                return;
            }
            identity = decodeQueue_.front();
            decodeQueue_.pop_front();
            Decoding& decoding = decoding_.at(identity);
            decoding.Started = true;
            path = decoding.Path;
        }
        Decode(identity, path);
    }
}

void ReducedWork::Decode(const PictureIdentity& identity, const std::string& path) {
    std::vector<QImage> levels;
    {
        QImage picture;
        filesDecoded_.fetch_add(1, std::memory_order_relaxed);
        if (LoadPictureFile(path, picture, MostDecodedBytes())) levels = ReducedLevels(picture);
    }
    // Stored only when the file is still the one asked about: its key must
    // name these pixels.
    PictureIdentity after;
    int64_t bytes = 0;
    for (const QImage& level : levels) bytes += int64_t(level.width()) * level.height() * 3;
    const bool same = !levels.empty() && ReadPictureIdentity(path, after) && after == identity;
    const bool store = same && bytes <= kMostStoredBytes;
    ReducedStore::Picture stored{identity, {}};
    if (store)
        for (const QImage& level : levels) stored.Levels.push_back(PackLevel(level));
    std::lock_guard lock(mutex_);
    auto found = decoding_.find(identity);
    if (found == decoding_.end()) return;
    Decoding decoding = std::move(found->second);
    decoding_.erase(found);
    if (store) {
        const int64_t packed = PackedBytes(stored);
        if (const auto old = unwritten_.find(identity); old != unwritten_.end()) unwrittenBytes_ -= PackedBytes(old->second);
        unwritten_[identity] = stored;  // the levels' bytes are shared, not copied
        unwrittenBytes_ += packed;
        peakUnwrittenBytes_ = std::max(peakUnwrittenBytes_, unwrittenBytes_);
        writes_.push_back(std::move(stored));
        StartStore();
    }
    if (stopped_) return;
    if (levels.empty()) {
        done_.Failed.insert(done_.Failed.end(), decoding.Keys.begin(), decoding.Keys.end());
    } else {
        // The levels beside those asked come along: made already, and the
        // next step of the zoom wants them.
        const uint64_t near = (decoding.Levels | decoding.Levels << 1 | decoding.Levels >> 1) & ~uint64_t(1) &
                              ~(uint64_t(1) << 63);
        for (uint64_t bits = near; bits; bits &= bits - 1) {
            const int level = __builtin_ctzll(bits);
            done_.Answers.push_back({identity, level, levels[size_t(std::min<int>(level, int(levels.size()))) - 1]});
        }
    }
    PostDelivery();
}
