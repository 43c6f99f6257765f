#include "picture/reducedpictures.h"

#include "picture/cachefolder.h"
#include "picture/folderwatch.h"
#include "picture/reducedstore.h"
#include "picture/reducedwork.h"
#include "platform/text1251.h"

#include <QTimer>
#include <sys/stat.h>

namespace {

// Levels are asked as bits of a word: enough for any picture a file can
// hold (2^31 pixels a side halve to 1 in 31 steps).
constexpr int kDeepestLevel = 62;
// How often the file of a path asked for is looked at again.
constexpr auto kLookAgain = std::chrono::seconds(5);
constexpr uint64_t kLookBit = 1;

}  // namespace

ReducedPictures::ReducedPictures(std::string cacheFolder, QObject* parent)
    : QObject(parent), receiver_(std::make_unique<QObject>()) {
    const std::string folder = cacheFolder.empty() ? DefaultCacheFolder() : ToUtf8(cacheFolder);
    work_ = std::make_shared<ReducedWork>(folder, receiver_.get(), [this] { Deliver(); });
    periodTimer_ = new QTimer(receiver_.get());
    connect(periodTimer_, &QTimer::timeout, receiver_.get(), [this] { LookAgain(); });
    periodTimer_->start(kLookAgain);
    SetFolderWatching(true);
}

ReducedPictures::~ReducedPictures() {
    work_->Stop();
    // Deliveries still queued go with the receiver.
    receiver_.reset();
}

ReducedPictures::PathKey ReducedPictures::Key(const std::string& filePath) {
    const auto [at, added] = keys_.try_emplace(filePath, PathKey(paths_.size()));
    if (added) {
        PathState state;
        state.Path = filePath;
        state.Looker = at->second;
        paths_.push_back(std::move(state));
    }
    return at->second;
}

QImage ReducedPictures::Get(const std::string& filePath, int level) { return Get(Key(filePath), level); }

QImage ReducedPictures::Get(PathKey key, int level) {
    if (level < 1 || key >= paths_.size()) return {};
    level = std::min(level, kDeepestLevel);
    PathState& state = paths_[key];
    if (state.Known) {
        ReducedMemory::Entry* entry = state.Shown;
        if (!entry || state.ShownLevel != level || state.ShownRemovals != memory_.Removals()) {
            entry = memory_.Find(state.Identity, level);
            state.Shown = entry, state.ShownLevel = level, state.ShownRemovals = memory_.Removals();
        }
        if (entry) {
            memory_.Use(entry);
            state.ShownIn = lastShownIn_ = period_;
            // Shown as it is now; changed, it comes again. Its folder's
            // watch tells of a change; else the file is looked at through
            // the name that looks for it.
            if (!state.Watched) {
                PathState& looker = paths_[state.Looker];
                looker.ShownIn = period_;
                if (looker.Checked != period_) Look(state.Looker);
            }
            if (!(state.NearAsked & (uint64_t(1) << level))) {
                // Asked once the paint is done: this runs for every tile of it.
                state.NearAsked |= uint64_t(1) << level;
                if (nearQueue_.empty())
                    QMetaObject::invokeMethod(receiver_.get(), [this] { AskNeighbours(); }, Qt::QueuedConnection);
                nearQueue_.emplace_back(key, level);
            }
            return entry->Picture;
        }
    }
    const uint64_t bit = uint64_t(1) << level;
    // On its way only to be got ready: wanted now, so its arrival is told
    // (and it goes now, should the asks got ready not have gone yet).
    if (state.Readied & bit) {
        state.Readied &= ~bit;
        SendPrepared();
    }
    if (state.Unreadable || (state.Asked & bit)) return {};
    state.Asked |= bit;
    Batch(Ask{key, level, state.Known, state.Identity});
    return {};
}

void ReducedPictures::Prepare(PathKey key, int level) {
    if (level < 1 || key >= paths_.size()) return;
    level = std::min(level, kDeepestLevel);
    PathState& state = paths_[key];
    const uint64_t bit = uint64_t(1) << level;
    if (state.Unreadable || (state.Asked & bit) || (state.Known && memory_.Find(state.Identity, level))) return;
    state.Asked |= bit;
    state.Readied |= bit;
    prepared_.push_back(Ask{key, level, state.Known, state.Identity, true});
}

void ReducedPictures::SendPrepared() {
    if (prepared_.empty()) return;
    if (batch_.empty()) QMetaObject::invokeMethod(receiver_.get(), [this] { Flush(); }, Qt::QueuedConnection);
    batch_.insert(batch_.end(), prepared_.begin(), prepared_.end());
    prepared_.clear();
}

bool ReducedPictures::StoreExists(const std::string& cacheFolder) {
    const std::string folder = cacheFolder.empty() ? DefaultCacheFolder() : ToUtf8(cacheFolder);
    struct stat info {};
    return !folder.empty() && ::stat((folder + "/" + ReducedStore::kFileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ReducedPictures::LookAgain() {
    ++period_;
    WatchFolders();
    if (lastShownIn_ == 0) return;  // nothing shown yet
    // What the view showed last is looked at though nothing paints: a file
    // rewritten is then seen within a period, not at the next paint.
    for (PathKey key = 0; key < paths_.size(); ++key) {
        const PathState& state = paths_[key];
        if (state.ShownIn == lastShownIn_ && !state.Watched && state.Looker == key) Look(key);
    }
}

void ReducedPictures::Look(PathKey key) {
    PathState& state = paths_[key];
    if (!state.Known || (state.Asked & kLookBit)) return;
    state.Asked |= kLookBit;
    Batch(Ask{key, 0, false, {}});
}

uint32_t ReducedPictures::FolderOf(PathKey key) {
    PathState& state = paths_[key];
    if (state.Folder == kNoFolder) {
        const std::string& path = state.Path;
        const size_t slash = path.rfind('/');
        const std::string_view folder = slash == std::string::npos ? std::string_view(".") : std::string_view(path).substr(0, slash);
        // Paths come folder by folder: most are in the folder of the last.
        if (lastFolder_ < folders_.size() && folders_[lastFolder_].Path == folder) {
            state.Folder = lastFolder_;
        } else {
            const auto [at, added] = folderIndex_.try_emplace(std::string(folder), uint32_t(folders_.size()));
            if (added) folders_.push_back(Folder{std::string(folder), ToUtf8(folder), false, 0});
            state.Folder = lastFolder_ = at->second;
        }
    }
    return state.Folder;
}

void ReducedPictures::WatchFolders() {
    // On the timer, not when the pictures are first asked for: a watch on a
    // folder of 100,000 names takes the kernel a while.
    for (uint32_t index = 0; index < folders_.size(); ++index) {
        Folder& folder = folders_[index];
        if (folder.Watched || !watch_ || !watch_->Watch(folder.Name)) continue;
        // Looks from the next batch on see what changed before the watch
        // began; what changes after it is told.
        folder.Watched = true;
        folder.Since = flushes_ + 1;
        folderByName_[folder.Name] = index;
    }
}

void ReducedPictures::LeaveFile(PathKey key) {
    PathState& state = paths_[key];
    state.Watched = false;
    if (!state.Known) return;
    const auto looker = lookerOf_.find(state.Identity);
    if (looker == lookerOf_.end() || looker->second != key) return;
    lookerOf_.erase(looker);
    // The names left of the old file look for another to look for it.
    if (const auto paths = pathsOf_.find(state.Identity); paths != pathsOf_.end())
        for (const PathKey other : paths->second)
            if (other != key && paths_[other].Known && paths_[other].Identity == state.Identity) Look(other);
}

void ReducedPictures::FolderChanged(const std::string& folder, const std::string& name) {
    const auto index = folderByName_.find(folder);
    if (index == folderByName_.end()) return;
    // A name 1251 cannot hold is no picture of ours.
    const auto key = keys_.find(folders_[index->second].Path + "/" + FromUtf8(name));
    if (key != keys_.end()) Look(key->second);
}

void ReducedPictures::FolderLost(const std::string& folder) {
    uint32_t lost = kNoFolder;
    if (!folder.empty()) {
        const auto index = folderByName_.find(folder);
        if (index == folderByName_.end()) return;
        lost = index->second;
        folderByName_.erase(index);
        folders_[lost].Watched = false;  // watched again when one of its paths is next looked at
    }
    // What changed meanwhile was not told: every path there is looked at.
    for (PathKey key = 0; key < paths_.size(); ++key) {
        PathState& state = paths_[key];
        if (lost != kNoFolder && state.Folder != lost) continue;
        state.Watched = false;
        if (lost != kNoFolder) state.Folder = kNoFolder;
        Look(key);
    }
}

void ReducedPictures::SetFolderWatching(bool watch) {
    if (watch == (watch_ != nullptr)) return;
    if (!watch) {
        delete watch_;
        watch_ = nullptr;
        FolderLost({});
        folderByName_.clear();
        for (Folder& folder : folders_) folder.Watched = false;
        return;
    }
    watch_ = new FolderWatch(receiver_.get());
    connect(watch_, &FolderWatch::Changed, receiver_.get(),
            [this](const std::string& folder, const std::string& name) { FolderChanged(folder, name); });
    connect(watch_, &FolderWatch::Lost, receiver_.get(), [this](const std::string& folder) { FolderLost(folder); });
}

void ReducedPictures::Renew(const std::string& filePath) {
    const auto found = keys_.find(filePath);
    if (found == keys_.end()) return;
    PathState& state = paths_[found->second];
    LeaveFile(found->second);
    if (state.Known) {
        memory_.Forget(state.Identity);
        work_->Forget(state.Identity);
        neighboursAsked_.erase(state.Identity);
    }
    // Looked at and read again when next asked.
    state.Known = state.Unreadable = false;
    state.Asked = state.Readied = state.NearAsked = 0;
    state.Shown = nullptr;
    emit Arrived();
}

void ReducedPictures::AskNeighbours() {
    for (const auto& [key, level] : std::exchange(nearQueue_, {})) {
        const PathState& state = paths_[key];
        if (!state.Known) continue;
        uint64_t& asked = neighboursAsked_[state.Identity];
        for (const int near : {level - 1, level + 1}) {
            if (near < 1 || near > kDeepestLevel) continue;
            const uint64_t nearBit = uint64_t(1) << near;
            if ((asked & nearBit) || memory_.Find(state.Identity, near)) continue;
            asked |= nearBit;
            Batch(Ask{key, near, true, state.Identity});
        }
    }
}

void ReducedPictures::Batch(Ask ask) {
    if (batch_.empty()) QMetaObject::invokeMethod(receiver_.get(), [this] { Flush(); }, Qt::QueuedConnection);
    batch_.push_back(std::move(ask));
}

void ReducedPictures::Flush() {
    // What is only got ready goes apart: a view moving on drops the rest.
    // So do looks at files alone (the period's, of every name shown): the
    // levels a view waits for do not wait for them.
    enum { kLevels, kReady, kLooks };
    std::vector<ReducedAsk> asks[3];
    ++flushes_;
    for (const Ask& ask : batch_) {
        PathState& state = paths_[ask.Key];
        if (!ask.Known) state.LookFlush = flushes_;
        const int kind = ask.OnlyStored ? kReady : ask.Level == 0 ? kLooks : kLevels;
        asks[kind].push_back(ReducedAsk{state.Path, ask.Level ? uint64_t(1) << ask.Level : 0, ask.Known, ask.Identity,
                                        ask.Key, false, ask.OnlyStored});
    }
    batch_.clear();
    for (std::vector<ReducedAsk>& each : asks) work_->Ask(std::move(each));
}

void ReducedPictures::CancelPending() {
    // What is only got ready stays on its way (the store's reads are
    // cheap, and the zoom about to come wants them); the rest is dropped.
    std::erase_if(batch_, [](const Ask& ask) { return !ask.OnlyStored; });
    for (PathState& state : paths_) {
        state.Asked &= state.Readied;
        state.NearAsked = 0;
    }
    neighboursAsked_.clear();
    nearQueue_.clear();
    work_->Cancel();
}

void ReducedPictures::SetMemoryBound(int64_t bytes) { memory_.SetBound(bytes); }

void ReducedPictures::SetLookAgain(std::chrono::milliseconds every) { periodTimer_->start(every); }

void ReducedPictures::SetInFlightBound(int64_t bytes) { work_->SetInFlightBound(bytes); }

int64_t ReducedPictures::PeakInFlightBytes() const { return work_->PeakInFlightBytes(); }

int64_t ReducedPictures::FilesDecoded() const { return work_->FilesDecoded(); }

int64_t ReducedPictures::LevelsFromStore() const { return work_->LevelsFromStore(); }

void ReducedPictures::Deliver() {
    // While pictures keep coming, the view is told at most every few
    // frames: with a whole map in view each repaint asks for every picture.
    constexpr auto kGap = std::chrono::milliseconds(30);
    const auto now = std::chrono::steady_clock::now();
    if (!deliveryDelayed_ && now - lastDelivery_ < kGap) {
        deliveryDelayed_ = true;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(lastDelivery_ + kGap - now);
        QTimer::singleShot(wait, receiver_.get(), [this] { Deliver(); });
        return;
    }
    deliveryDelayed_ = false;
    lastDelivery_ = now;
    ReducedDone done = work_->TakeDone();
    bool wanted = false;
    bool changed = false;
    for (const ReducedDone::Looked& looked : done.Identified) {
        const PathKey key = looked.Key;
        PathState& state = paths_[key];
        state.Checked = period_;
        state.Asked &= ~kLookBit;
        if (!state.Known || state.Identity != looked.Identity) {
            // A file changed since it was shown: the view asks again.
            changed |= state.Known;
            if (state.Known) {
                // What is on its way was asked for the old file and will name
                // it, not this path: asked anew for the new one at the next
                // paint, which the change makes.
                state.Asked = state.Readied = state.NearAsked = 0;
            }
            LeaveFile(key);
            state.Identity = looked.Identity;
            state.Known = true;
            state.Shown = nullptr;
            pathsOf_[looked.Identity].push_back(key);
        }
        const Folder& folder = folders_[FolderOf(key)];
        // Told of by the folder's watch once looked at after the watch began.
        const bool told = folder.Watched && state.LookFlush >= folder.Since;
        state.Watched = told && looked.OnlyName;
        if (!told) {
            // The path looks itself: a rename over it is told by nobody.
            state.Looker = key;
        } else if (!state.Watched) {
            // A rename over it is told; a write through any name changes the
            // file all its names share, so one name looks for all.
            state.Looker = lookerOf_.try_emplace(looked.Identity, key).first->second;
        }
        // A name shown for the first time whose file memory holds already
        // (another name of it was shown): the view need not wait for the
        // store to say so again.
        for (uint64_t bits = state.Asked & ~state.Readied; bits && !wanted; bits &= bits - 1)
            wanted = memory_.Find(state.Identity, __builtin_ctzll(bits)) != nullptr;
    }
    // Levels only fetched beside the shown ones are no news for the view.
    for (ReducedDone::Answer& answer : done.Answers) {
        const uint64_t bit = uint64_t(1) << answer.Level;
        bool asked = false;
        if (const auto paths = pathsOf_.find(answer.Identity); paths != pathsOf_.end())
            for (const PathKey key : paths->second)
                if (PathState& state = paths_[key]; state.Identity == answer.Identity) {
                    asked |= (state.Asked & ~state.Readied & bit) != 0;
                    state.Asked &= ~bit;
                    state.Readied &= ~bit;
                }
        memory_.Put(answer.Identity, answer.Level, std::move(answer.Picture), !asked);
        wanted |= asked;
    }
    // Levels the store did not hold: dropped when only got ready, asked
    // again to be decoded when a Get wants them meanwhile.
    for (const ReducedDone::Missing& missing : done.NotStored) {
        const auto paths = pathsOf_.find(missing.Identity);
        if (paths == pathsOf_.end()) continue;
        for (const PathKey key : paths->second) {
            PathState& state = paths_[key];
            if (state.Identity != missing.Identity) continue;
            for (uint64_t bits = missing.Levels & state.Asked; bits; bits &= bits - 1) {
                const uint64_t bit = bits & -bits;
                if (state.Readied & bit) {
                    state.Asked &= ~bit;
                    state.Readied &= ~bit;
                } else {
                    Batch(Ask{key, __builtin_ctzll(bit), true, state.Identity});
                }
            }
        }
    }
    for (const PathKey key : done.Failed) {
        PathState& state = paths_[key];
        LeaveFile(key);
        state.Asked = state.Readied = 0;
        state.Unreadable = true;
        state.Known = false;  // what memory holds of it is not the file any more
        state.Shown = nullptr;
    }
    for (const PathKey key : done.Failed) emit Unreadable(paths_[key].Path);
    if (changed || wanted || !done.Failed.empty()) emit Arrived();
}
