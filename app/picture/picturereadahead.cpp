#include "app/picture/picturereadahead.h"

#include "app/picture/backgroundreads.h"
#include "app/picture/picturefile.h"
#include "app/picture/picturefinder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

// How far the reading may run ahead of the user-interface thread: enough to
// keep every core busy, little to throw away when an opening ends early.
constexpr size_t kReadAhead = 256;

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

    State(const std::vector<std::string>& paths, int64_t heldBound, int64_t mostBytes,
          std::function<int64_t()> heldElsewhere)
        : lines(paths.size()), heldBound(heldBound), mostBytes(mostBytes), heldElsewhere(std::move(heldElsewhere)) {
        std::unordered_map<std::string_view, size_t> lastOfPath;
        for (size_t i = 0; i < paths.size(); ++i) {
            lines[i].Path = paths[i];
            lines[i].NextSame = lines.size();
            const auto [last, first] = lastOfPath.try_emplace(lines[i].Path, i);
            if (!first) {
                lines[last->second].NextSame = i;
                lines[i].TakesEarlier = true;
                last->second = i;
            }
        }
    }

    // Starts readings as far as the read-ahead, the cores and the bound let.
    // Under mutex.
    void Pump() {
        const int most = BackgroundReaders();
        while (!stop && running < most) {
            size_t index = lines.size();
            const auto fits = std::find_if(waiting.begin(), waiting.end(), [&](size_t i) { return Room(i, lines[i].Waits); });
            if (fits != waiting.end()) {
                index = *fits;
                waiting.erase(fits);
            } else {
                while (next < lines.size() && next < taken + kReadAhead && lines[next].TakesEarlier) ++next;
                if (next >= lines.size() || next >= taken + kReadAhead) return;
                index = next++;
            }
            // A line passed over needs no reading, unless a later one takes
            // what it gives.
            if (index < taken && lines[index].NextSame >= lines.size()) {
                lines[index].Ready = true;
                continue;
            }
            ++running;
            StartBackgroundRead([self = shared_from_this(), index] { self->Read(index); });
        }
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
    // as written but unreadable is not read twice.
    void Read(size_t index) {
        Slot& slot = lines[index];
        for (;;) {
            const std::string& path = slot.OtherSpelling ? slot.RealPath : slot.Path;
            PictureInfo info;
            bool loaded = ReadPictureInfo(path, info) && info.Bytes <= mostBytes;
            QImage pixels;
            int64_t reserved = 0;
            if (loaded && !info.Settled) {
                {
                    std::lock_guard lock(mutex);
                    if (stop) return;
                    if (!Room(index, info.Bytes)) {
                        // Taken up again when lines are taken and make room.
                        slot.Waits = info.Bytes;
                        waiting.push_back(index);
                        --running;
                        Pump();  // lines that need no room may go on
                        return;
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
            Finish(index, loaded, std::move(picture), reserved);
            return;
        }
    }

    // Line index and the later lines naming its file get what it gave;
    // bytes: what its pixels count in held.
    void Finish(size_t index, bool loaded, OpenedPicture picture, int64_t bytes) {
        std::lock_guard lock(mutex);
        --running;
        if (stop) return;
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
        ready.notify_all();
        Pump();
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
    std::condition_variable ready;  // a line became ready
    size_t taken = 0;               // lines handed over or passed, under mutex
    size_t next = 0;                // the next line to start, under mutex
    std::vector<size_t> waiting;    // lines waiting for room to decode, under mutex
    int running = 0;                // readings started and not ended, under mutex
    int64_t held = 0;               // bytes of decoded pixels not yet taken, under mutex
    bool stop = false;              // under mutex
    std::mutex finderMutex;
    PictureFinder finder;  // under finderMutex
};

PictureReadAhead::PictureReadAhead(const std::vector<std::string>& paths, int64_t heldBound, int64_t mostBytes,
                                   std::function<int64_t()> heldElsewhere)
    : state_(std::make_shared<State>(paths, heldBound, mostBytes, std::move(heldElsewhere))) {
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

bool PictureReadAhead::Holds(size_t index, const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    return index < state_->lines.size() && index >= state_->taken && state_->lines[index].Path == path;
}

bool PictureReadAhead::Take(size_t index, OpenedPicture& picture) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    // Lines passed over are not coming back for their pixels.
    for (; state.taken < index; ++state.taken) state.LetGo(state.taken);
    state.Pump();
    state.ready.wait(lock, [&] { return state.lines[index].Ready; });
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
