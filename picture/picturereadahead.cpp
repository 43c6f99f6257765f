#include "picture/picturereadahead.h"

#include "picture/backgroundreads.h"
#include "picture/picturefile.h"
#include "picture/picturefinder.h"
#include "picture/pictureinfoin.h"
#include "picture/picturepath.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

// How far the reading may run ahead of the user-interface thread: enough to
// keep every core busy, little to throw away when an opening ends early.
constexpr size_t kReadAhead = 256;
// Lines one reader takes at a time: few wake-ups, the opening rarely waits
// for the rest of a run.
constexpr size_t kBatch = 32;

}  // namespace

bool ReadWholePicture(const std::string& path, int64_t mostBytes, OpenedPicture& picture) {
    OpenedPicture read;
    read.RealPath = PictureFinder().Find(path);
    if (read.RealPath.empty() || !LoadPictureFile(read.RealPath, read.Pixels, mostBytes)) return false;
    read.Width = read.Pixels.width();
    read.Height = read.Pixels.height();
    picture = std::move(read);
    return true;
}

struct PictureReadAhead::State : std::enable_shared_from_this<State> {
    struct Slot {
        std::string Path;  // as asked for
        // The next line naming the same file, which takes what this one gave;
        // none: lines.size().
        size_t NextSame = 0;
        bool TakesEarlier = false;  // an earlier line names the same file
        // The reading's own, touched by one task at a time.
        bool OtherSpelling = false;  // reading the file found under another letter case
        std::string RealPath;
        // Under mutex.
        OpenedPicture Picture;
        bool Loaded = false;
        bool Ready = false;
        int64_t Waits = 0;  // bytes a decoding set aside for want of room needs
        // The line whose decoding gave Picture.Pixels; that line counts them
        // once in held for all the lines holding them (Holders).
        size_t PixelsOf = 0;
        int Holders = 0;
        int64_t PixelBytes = 0;
    };

    State(std::vector<std::string> paths, int64_t heldBound, int64_t mostBytes, std::function<int64_t()> heldElsewhere)
        : lines(paths.size()), heldBound(heldBound), mostBytes(mostBytes), heldElsewhere(std::move(heldElsewhere)) {
        for (size_t i = 0; i < paths.size(); ++i) {
            lines[i].Path = std::move(paths[i]);
            lines[i].NextSame = lines.size();
        }
        LinkSameFiles();
    }

    // Chains the lines naming one file (NextSame, TakesEarlier). The table is
    // a flat one of line numbers, at most half full, each path hashed once:
    // no allocation per line, as a map of nodes would make on the
    // user-interface thread before the first picture is read.
    void LinkSameFiles() {
        constexpr size_t kFree = SIZE_MAX;
        const size_t tableSize = std::bit_ceil(std::max<size_t>(2 * lines.size(), 2));
        const size_t mask = tableSize - 1;
        std::vector<size_t> lastOf(tableSize, kFree);  // the latest line so far of each file
        std::vector<size_t> hashes(lines.size());
        const std::hash<std::string_view> hash;
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t h = hashes[i] = hash(lines[i].Path);
            for (size_t at = h & mask;; at = (at + 1) & mask) {
                size_t& last = lastOf[at];
                if (last == kFree) {
                    last = i;
                    break;
                }
                if (hashes[last] == h && lines[last].Path == lines[i].Path) {
                    lines[last].NextSame = i;
                    lines[i].TakesEarlier = true;
                    last = i;
                    break;
                }
            }
        }
    }

    // Starts readings as far as the read-ahead, the cores and the bound let.
    // Lines go out in runs of kBatch, so that a reader is started, and the
    // opening woken, once a run and not once a line. Under mutex.
    void Pump() {
        const int most = BackgroundReaders();
        while (!stop && running < most) {
            const auto fits = std::find_if(waiting.begin(), waiting.end(), [&](size_t i) { return Room(i, lines[i].Waits); });
            if (fits != waiting.end()) {
                const size_t index = *fits;
                waiting.erase(fits);
                // A line passed over needs no reading, unless a later one
                // takes what it gives.
                if (index < taken && lines[index].NextSame >= lines.size()) lines[index].Ready = true;
                else Start(index, index + 1);
                continue;
            }
            while (next < lines.size() && next < taken + kReadAhead && lines[next].TakesEarlier) ++next;
            const size_t end = std::min({lines.size(), taken + kReadAhead, next + kBatch});
            if (next >= end) return;
            // A short run only at the end of the map or for the line the
            // opening is about to wait for; otherwise room for a whole run.
            if (end - next < kBatch && end != lines.size() && next > taken) return;
            const size_t from = next;
            next = end;
            Start(from, end);
        }
    }

    void Start(size_t from, size_t end) {
        ++running;
        StartBackgroundRead([self = shared_from_this(), from, end] { self->ReadRun(from, end); });
    }

    // The folder of a run's last line, held open: the lines of a map mostly
    // share one.
    struct RunFolder {
        std::string_view Path;
        int Handle = -1;
        bool Known = false;
    };

    // What one line's reading gave, until it is handed on.
    struct Outcome {
        size_t Index = 0;
        bool Loaded = false;
        OpenedPicture Picture;
        int64_t Bytes = 0;  // what its pixels count in held
    };

    // Lines from to end (those naming a file first) on one reader. What they
    // gave is handed on together at the end of the run, one lock for all,
    // or at once when the opening waits for a line of the run.
    void ReadRun(size_t from, size_t end) {
        std::vector<Outcome> done;
        done.reserve(end - from);
        RunFolder folder;
        for (size_t index = from; index < end && !stop; ++index) {
            if (lines[index].TakesEarlier || !Read(index, done, folder)) continue;
            const size_t wanted = awaited.load(std::memory_order_relaxed);
            if (wanted >= from && wanted <= index) {
                std::lock_guard lock(mutex);
                Publish(done);
            }
        }
        std::lock_guard lock(mutex);
        Publish(done);
        --running;
        Pump();
    }

    // Under mutex.
    void Publish(std::vector<Outcome>& done) {
        if (!stop)
            for (Outcome& outcome : done) Finish(outcome.Index, outcome.Loaded, std::move(outcome.Picture), outcome.Bytes);
        done.clear();
        // Only the opening waits, and only for one line.
        const size_t wanted = awaited.load(std::memory_order_relaxed);
        if (wanted < lines.size() && lines[wanted].Ready) ready.notify_one();
    }

    // Whether a decoding of bytes may start for line index: within the bound,
    // or for a line the opening waits for now.
    bool Room(size_t index, int64_t bytes) const {
        if (index <= taken) return true;
        return held + (heldElsewhere ? heldElsewhere() : 0) + bytes <= heldBound;
    }

    // One line's reading, on a background reader. Most names are written as
    // their files are: tried as written first, with no folder listing for
    // them; another spelling only when that fails, so a file that is there
    // as written but unreadable is not read twice. False when the line was
    // set aside to wait for room, or the reading stopped.
    bool Read(size_t index, std::vector<Outcome>& done, RunFolder& folder) {
        Slot& slot = lines[index];
        for (;;) {
            const std::string& path = slot.OtherSpelling ? slot.RealPath : slot.Path;
            PictureInfo info;
            bool loaded = (slot.OtherSpelling ? ReadPictureInfo(path, info) : ReadInfoAsWritten(path, folder, info)) &&
                          info.Bytes <= mostBytes;
            QImage pixels;
            int64_t reserved = 0;
            if (loaded && !info.Settled) {
                {
                    std::lock_guard lock(mutex);
                    if (stop) return false;
                    if (!Room(index, info.Bytes)) {
                        // Taken up again when lines are taken and make room;
                        // the rest of the run, which may need none, goes on.
                        slot.Waits = info.Bytes;
                        waiting.push_back(index);
                        return false;
                    }
                    held += info.Bytes;
                    reserved = info.Bytes;
                }
                loaded = LoadPictureFile(path, pixels, mostBytes);
                if (!loaded) {
                    std::lock_guard lock(mutex);
                    held -= reserved;
                    reserved = 0;
                }
            }
            if (!loaded && !slot.OtherSpelling) {
                std::string found = FindIgnoringCase(slot.Path);
                if (!found.empty() && found != slot.Path) {
                    slot.OtherSpelling = true;
                    slot.RealPath = std::move(found);
                    continue;
                }
            }
            OpenedPicture picture;
            if (loaded) {
                picture.RealPath = path;
                picture.Width = pixels.isNull() ? info.Width : pixels.width();
                picture.Height = pixels.isNull() ? info.Height : pixels.height();
                picture.Pixels = std::move(pixels);
            }
            done.push_back({index, loaded, std::move(picture), reserved});
            return true;
        }
    }

    // Line index and the later lines naming its file get what it gave;
    // bytes: what its pixels count in held. Under mutex.
    void Finish(size_t index, bool loaded, OpenedPicture picture, int64_t bytes) {
        Slot& first = lines[index];
        first.PixelBytes = bytes;
        size_t previous = index;
        for (size_t i = index; i < lines.size(); previous = i, i = lines[i].NextSame) {
            Slot& slot = lines[i];
            // Pixels are handed on only as far as the reading runs ahead: a
            // line much later gets them from its tile's neighbours, or reads
            // them when its tile comes into view.
            if (i - previous > kReadAhead) picture.Pixels = QImage();
            slot.Picture = picture;  // the same pixels, not a copy
            slot.Loaded = loaded;
            slot.Ready = true;
            slot.PixelsOf = index;
            // Lines passed over while it was read are not coming for them.
            if (i < taken) slot.Picture.Pixels = QImage();
            if (!slot.Picture.Pixels.isNull()) ++first.Holders;
        }
        if (first.Holders == 0) held -= first.PixelBytes;
    }

    // Line index no longer holds its pixels. Under mutex.
    void LetGo(size_t index) {
        Slot& slot = lines[index];
        if (!slot.Picture.Pixels.isNull()) {
            Slot& first = lines[slot.PixelsOf];
            if (--first.Holders == 0) held -= first.PixelBytes;
        }
        slot.Picture = OpenedPicture();
    }

    // The header of the file at path, opened relative to its folder's handle.
    bool ReadInfoAsWritten(const std::string& path, RunFolder& folder, PictureInfo& info) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0 || !NamesPictureFile(path)) return ReadPictureInfo(path, info);
        const std::string_view folderPath(path.data(), slash);
        if (!folder.Known || folder.Path != folderPath) {
            folder.Path = folderPath;
            folder.Handle = FolderHandle(std::string(folderPath));
            folder.Known = true;
        }
        // A folder that could not be opened: the path says why, as before.
        if (folder.Handle < 0) return ReadPictureInfo(path, info);
        return ReadPictureInfoIn(folder.Handle, path.substr(slash + 1), info);
    }

    int FolderHandle(const std::string& path) {
        std::lock_guard lock(finderMutex);
        const auto [found, fresh] = folders.try_emplace(path, -1);
        if (fresh) found->second = OpenFolder(path);
        return found->second;
    }

    ~State() {
        for (const auto& [path, handle] : folders) CloseFolder(handle);
    }

    std::string FindIgnoringCase(const std::string& path) {
        // One listing per folder for the whole opening, shared by the readers.
        std::lock_guard lock(finderMutex);
        return finder.Find(path);
    }

    std::vector<Slot> lines;
    const int64_t heldBound;
    const int64_t mostBytes;
    const std::function<int64_t()> heldElsewhere;
    mutable std::mutex mutex;
    std::condition_variable ready;  // the awaited line became ready
    // The line the opening sleeps for; set under mutex, looked at without
    // it by the readers (a look too early only delays a hand-over to the
    // end of the run).
    std::atomic<size_t> awaited = SIZE_MAX;
    size_t taken = 0;               // lines handed over or passed, under mutex
    size_t next = 0;                // the next line to start, under mutex
    std::vector<size_t> waiting;    // lines waiting for room to decode, under mutex
    int running = 0;                // readings started and not ended, under mutex
    int64_t held = 0;               // bytes of decoded pixels not yet taken, under mutex
    std::atomic<bool> stop = false;  // set under mutex; read without it between lines
    std::mutex finderMutex;
    PictureFinder finder;                         // under finderMutex
    std::unordered_map<std::string, int> folders;  // held open for the readers, under finderMutex
};

PictureReadAhead::PictureReadAhead(std::vector<std::string> paths, int64_t heldBound, int64_t mostBytes,
                                   std::function<int64_t()> heldElsewhere)
    : state_(std::make_shared<State>(std::move(paths), heldBound, mostBytes, std::move(heldElsewhere))) {
    std::lock_guard lock(state_->mutex);
    state_->Pump();
}

PictureReadAhead::~PictureReadAhead() {
    // Readings under way end on their own and throw their pictures away.
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->waiting.clear();
    for (State::Slot& slot : state_->lines) slot.Picture = OpenedPicture();
}

const std::string& PictureReadAhead::PathOf(size_t index) const {
    // Set before the readers start and never changed.
    return state_->lines[index].Path;
}

bool PictureReadAhead::Take(size_t index, OpenedPicture& picture) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    // Lines passed over are not coming back for their pixels.
    for (; state.taken < index; ++state.taken) state.LetGo(state.taken);
    state.Pump();
    if (!state.lines[index].Ready) {
        state.awaited = index;
        state.ready.wait(lock, [&] { return state.lines[index].Ready; });
        state.awaited = SIZE_MAX;
    }
    State::Slot& slot = state.lines[index];
    const bool loaded = slot.Loaded;
    if (loaded) picture = slot.Picture;
    state.LetGo(index);
    state.taken = std::max(state.taken, index + 1);
    state.Pump();
    return loaded;
}

int64_t PictureReadAhead::HeldBytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->held;
}
