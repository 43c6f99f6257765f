#include "app/picture/picturedecoder.h"

#include "app/picture/picturefile.h"
#include "app/picture/picturefinder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// How far the readers may run ahead of the user-interface thread: enough to
// keep every core busy, little to throw away when an opening ends early.
constexpr size_t kReadAhead = 256;

// Reads the whole picture at its real path.
bool ReadWhole(OpenedPicture& picture) {
    if (picture.RealPath.empty() || !LoadPictureFile(picture.RealPath, picture.Pixels)) return false;
    picture.Width = picture.Pixels.width();
    picture.Height = picture.Pixels.height();
    return true;
}

// Checks the picture at its real path: by its header when that settles it,
// else by reading it whole.
bool CheckPicture(OpenedPicture& picture) {
    PictureInfo info;
    if (picture.RealPath.empty() || !ReadPictureInfo(picture.RealPath, info)) return false;
    if (!info.Settled) return ReadWhole(picture);
    picture.Width = info.Width;
    picture.Height = info.Height;
    return true;
}

}  // namespace

bool ReadWholePicture(const std::string& path, OpenedPicture& picture) {
    OpenedPicture read;
    read.RealPath = PictureFinder().Find(path);
    if (!ReadWhole(read)) return false;
    picture = std::move(read);
    return true;
}

PictureDecoder::PictureDecoder(const std::vector<std::string>& paths) : slots_(paths.size()) {
    std::unordered_map<std::string_view, size_t> lastOfPath;
    for (size_t i = 0; i < paths.size(); ++i) {
        slots_[i].Path = paths[i];
        slots_[i].NextSame = slots_.size();
        const auto [last, first] = lastOfPath.try_emplace(slots_[i].Path, i);
        if (!first) {
            slots_[last->second].NextSame = i;
            slots_[i].TakesEarlier = true;
            last->second = i;
        }
    }
    if (slots_.empty()) return;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min(cores, slots_.size());
    for (size_t i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    consumed_.notify_all();
    handed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void PictureDecoder::Work() {
    for (;;) {
        const size_t index = next_.fetch_add(1);
        if (index >= slots_.size()) return;
        {
            std::unique_lock lock(mutex_);
            ++workersWaiting_;
            consumed_.wait(lock, [&] { return stop_ || index < taken_ + kReadAhead; });
            --workersWaiting_;
            if (stop_) return;
        }
        OpenedPicture picture;
        bool loaded = false;
        if (!Check(index, picture, loaded)) return;
        Slot& slot = slots_[index];
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (slot.NextSame < slots_.size()) {
                Slot& later = slots_[slot.NextSame];
                later.Earlier = picture;  // the same pixels, not a copy
                // Pixels are handed only as far as the reading runs ahead:
                // a line much later gets them from its tile's neighbours, or
                // reads them when its tile comes into view.
                if (slot.NextSame - index > kReadAhead) later.Earlier.Pixels = QImage();
                later.EarlierLoaded = loaded;
                later.Handed = true;
            }
            slot.Picture = std::move(picture);
            slot.Loaded = loaded;
            slot.Ready = true;
            wake = readerWaiting_;
        }
        if (slot.NextSame < slots_.size()) handed_.notify_all();
        if (wake) ready_.notify_all();
    }
}

bool PictureDecoder::Check(size_t index, OpenedPicture& picture, bool& loaded) {
    Slot& slot = slots_[index];
    if (slot.TakesEarlier) {
        // The earlier line was claimed first and is never held back longer
        // than this one, so its picture comes.
        std::unique_lock lock(mutex_);
        handed_.wait(lock, [&] { return stop_ || slot.Handed; });
        if (stop_) return false;
        picture = std::move(slot.Earlier);
        loaded = slot.EarlierLoaded;
        return true;
    }
    // Most names are written as their files are: tried as written first,
    // with no folder listing for them.
    picture.RealPath = slot.Path;
    loaded = CheckPicture(picture);
    if (!loaded) {
        // Read again only under another spelling: a file that is there as
        // written but unreadable is not read twice.
        std::string found = FindIgnoringCase(slot.Path);
        if (!found.empty() && found != slot.Path) {
            picture = OpenedPicture();
            picture.RealPath = std::move(found);
            loaded = CheckPicture(picture);
        }
    }
    return true;
}

bool PictureDecoder::Holds(size_t index, const std::string& path) const {
    return index < slots_.size() && index >= taken_ && slots_[index].Path == path;
}

bool PictureDecoder::Take(size_t index, OpenedPicture& picture) {
    std::unique_lock lock(mutex_);
    readerWaiting_ = true;
    ready_.wait(lock, [&] { return slots_[index].Ready; });
    readerWaiting_ = false;
    Slot& slot = slots_[index];
    const bool loaded = slot.Loaded;
    if (loaded) picture = std::move(slot.Picture);
    slot.Picture = OpenedPicture();
    taken_ = std::max(taken_, index + 1);
    const bool wake = workersWaiting_ > 0;
    lock.unlock();
    if (wake) consumed_.notify_all();
    return loaded;
}

std::string PictureDecoder::FindIgnoringCase(const std::string& path) {
    // One listing per folder for the whole opening, shared by the readers.
    std::lock_guard lock(finderMutex_);
    return finder_.Find(path);
}
