/*
 * Runs the making of a tile folder as one sequence that ends in Commit: begin the folder, write
 * the tiles, add Leaflet and the page, then put it in place with its mark. A step that fails
 * returns through Fail, which leaves a message and the failed status, so Commit is reached only
 * when the rest is there. Unread pictures do not fail the run; they are added to the caller's
 * troubles.
 */
#include "export/tilesmaker.h"

#include "export/bandrenderer.h"
#include "export/commandtexts.h"
#include "export/exportcommand.h"
#include "export/tilefolder.h"
#include "export/tileencoder.h"
#include "export/tilepyramid.h"
#include "export/viewerpage.h"
#include "platform/text1251.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>
#include <sstream>

namespace {

// Serves one run, as Make moves the result out. It keeps references to the target, pictures and
// troubles, which must outlive it.
class Maker {
public:
    Maker(const TilesTarget& target, const std::vector<PlacedPicture>& placed, std::vector<PictureTrouble>& troubles)
        : target_(target), folder_(ToUtf8(target.Folder1251)), placed_(placed), troubles_(troubles) {}

    TilesMade Make(const std::function<bool(int64_t, int64_t)>& progress) {
        made_.Status = Run(progress);
        return std::move(made_);
    }

private:
    int Fail(const std::string& text) {
        made_.Messages.push_back(text);
        return kExportFailed;
    }
    std::string NotWritten(int error) const {
        return "не удалось записать папку " + Shown(target_.Folder1251) + ": " +
               (error == EEXIST ? "на этом месте во время работы появилась другая папка" : ErrorText(error)) +
               "; ничего не записано";
    }

    int Run(const std::function<bool(int64_t, int64_t)>& progress) {
        if (placed_.empty())
            return Fail("на карте нет ни одной картинки, которую можно нарисовать; ничего не записано");
        const MapRectangle area = BoundsOf(placed_);
        // Only the width is limited: a band holds 256 rows of 4-byte pixels, so 100000 across
        // takes 102400000 bytes, while more height only means more bands.
        if (area.Width > kMostRowPixels)
            return Fail("карта шириной " + std::to_string(area.Width) + " точек слишком широка (самое большее " +
                        std::to_string(kMostRowPixels) + "); ничего не записано");
        try {
            TileFolder folder;
            if (!folder.Begin(folder_)) return Fail(NotWritten(folder.Error()));
            TilePyramid pyramid(placed_, area, target_.Format, target_.Quality, target_.Threads);
            const bool written = pyramid.Write(folder, progress);
            // Asked before the rest, so a stopped run adds no troubles and is not told as a write
            // error. A tile that failed wins over the stop, as Write then gives its errno instead.
            if (pyramid.Error() == ECANCELED) {
                made_.Stopped = true;
                return Fail("прервано; ничего не записано");
            }
            // Comes before the check of written, so unread pictures are told even when the writing
            // failed.
            for (size_t failed : pyramid.Failed())
                troubles_.push_back(
                    {placed_[failed].Line, "не удалось прочитать картинку: " + Shown(placed_[failed].RealPath)});
            if (!written) return Fail(NotWritten(pyramid.Error() ? pyramid.Error() : folder.Error()));

            const TileLevels& levels = pyramid.Levels();
            ViewerPyramid viewer{target_.Title, area.Width, area.Height, area.Left, area.Top, levels.Top(),
                                 TileEncoder::Extension(target_.Format)};
            // None means copied. A text is a fault in reading Leaflet's own files; an empty one
            // means the tile folder refused a write, and its errno says why.
            if (std::optional<std::string> trouble = CopyLeaflet(folder)) {
                if (!trouble->empty()) return Fail(*trouble + "; ничего не записано");
                return Fail(NotWritten(folder.Error()));
            }
            if (!folder.WriteFile("index.html", ViewerPage(viewer))) return Fail(NotWritten(folder.Error()));
            // Built in a stream: gcc 12 misreads a chain of + from a literal inlined at -O2.
            std::ostringstream mark;
            mark << kTilesMarkFirstLine << "\nmap: " << target_.Title << "\nsize: " << area.Width << " x "
                 << area.Height << "\norigin: " << area.Left << " " << area.Top << "\nlevels: 0-" << levels.Top()
                 << "\nformat: " << viewer.Extension << "\n";
            if (!folder.Commit(mark.str())) return Fail(NotWritten(folder.Error()));
            // The new pyramid is in place by now, so leftovers of the old one are only told and
            // the status stays done.
            if (!folder.LeftAside().empty())
                made_.Messages.push_back("прежние плитки не удалось убрать целиком; они остались в " +
                                         Shown(FromUtf8(folder.LeftAside())));
        } catch (const std::bad_alloc&) {
            // Must stay ahead of std::exception, its base, which would catch it first.
            return Fail("не хватило памяти; ничего не записано");
        } catch (const std::exception& error) {
            return Fail(std::string("ошибка: ") + error.what() + "; ничего не записано");
        }
        return kExportDone;
    }

    const TilesTarget& target_;
    const std::string folder_;  // UTF-8, the file system's bytes
    const std::vector<PlacedPicture>& placed_;
    std::vector<PictureTrouble>& troubles_;
    TilesMade made_;
};

}  // namespace

std::string TilesTitle(const std::string& mapPath1251) {
    std::string name = Shown(mapPath1251);
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // Longer than four, so a file named just ".txt" keeps its name. "/maps/North.TXT" gives
    // "North": the ending is compared in lower case, the rest keeps its letters.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (tail == ".txt") name.resize(name.size() - 4);
    }
    return name;
}

std::optional<std::string> TilesFolderRefusal(const std::string& folder1251) {
    if (!LeafletInstalled())
        return "для страницы просмотра нужен Leaflet (" + std::string(kLeafletFolder) +
               "): установите пакет libjs-leaflet; ничего не записано";
    // Passing here is no promise: another folder may come in the way during the run, which
    // NotWritten tells as EEXIST.
    if (const std::optional<std::string> refusal = ReplaceRefusal(ToUtf8(folder1251)))
        return "папка " + Shown(folder1251) + ": " + *refusal + "; ничего не записано";
    return std::nullopt;
}

TilesMade MakeTilePyramid(const TilesTarget& target, const std::vector<PlacedPicture>& placed,
                          std::vector<PictureTrouble>& troubles,
                          const std::function<bool(int64_t done, int64_t total)>& progress) {
    return Maker(target, placed, troubles).Make(progress);
}
