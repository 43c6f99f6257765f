#include "export/tilescommand.h"

#include "export/bandrenderer.h"
#include "export/commandmap.h"
#include "export/commandtexts.h"
#include "export/exportcommand.h"
#include "export/exportmap.h"
#include "export/exportprogress.h"
#include "export/mappictures.h"
#include "export/tilefolder.h"
#include "export/tileencoder.h"
#include "export/tilepyramid.h"
#include "export/viewerpage.h"
#include "map/readproblem.h"
#include "platform/text1251.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>
#include <sstream>

namespace {

// The map's name for the page: its file's name without ".txt".
std::string MapTitle(const std::string& path1251) {
    std::string name = Shown(path1251);
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (tail == ".txt") name.resize(name.size() - 4);
    }
    return name;
}

// Ctrl+C (or a polite kill) while the pyramid is made: the bands stop and
// the unfinished folder is removed instead of being left behind.
std::atomic<bool> interrupted{false};
void Interrupt(int) { interrupted = true; }

class Interruptions {
public:
    Interruptions() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = Interrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~Interruptions() {
        for (size_t i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    }
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[3] {};
};

class TilesRun {
public:
    TilesRun(const TilesRequest& request, std::ostream& err, bool terminal, int threads)
        : request_(request), err_(err), terminal_(terminal), threads_(threads) {}

    int Run() {
        // Before the map is looked up: that moves the current folder.
        const std::optional<std::string> folder1251 = TypedPath1251(request_.Folder);
        if (!folder1251) return Refuse("имя папки «" + request_.Folder + "» нельзя записать в кодировке карт");
        folder1251_ = *folder1251;
        folder_ = ToUtf8(folder1251_);
        if (!LeafletInstalled())
            return Refuse("для страницы просмотра нужен Leaflet (" + std::string(kLeafletFolder) +
                          "): установите пакет libjs-leaflet; ничего не записано");
        if (const std::optional<std::string> refusal = ReplaceRefusal(folder_))
            return Refuse("папка " + Shown(folder1251_) + ": " + *refusal + "; ничего не записано");

        std::optional<CommandMap> map = ReadCommandMap(
            request_.Map, [this](const std::string& text) { Say(text); }, "плитки сделаны из прочитанного", "ничего не записано");
        if (!map) return kExportFailed;
        const int result = Make(MapTitle(map->File.Path()), map->Pictures.Placed, map->Troubles);
        return EndCommandRun(result, *map, final_, [this](const std::string& text) { Say(text); });
    }

private:
    void Say(const std::string& text) { err_ << "zemlevid: " << text << "\n" << std::flush; }
    int Refuse(const std::string& text) {
        Say(text);
        return kExportFailed;
    }
    int Fail(const std::string& text) {
        final_.push_back(text);
        return kExportFailed;
    }
    std::string NotWritten(int error) {
        return "не удалось записать папку " + Shown(folder1251_) + ": " +
               (error == EEXIST ? "на этом месте во время работы появилась другая папка" : ErrorText(error)) +
               "; ничего не записано";
    }

    int Make(const std::string& title, const std::vector<PlacedPicture>& placed, std::vector<PictureTrouble>& troubles) {
        if (placed.empty())
            return Fail("на карте нет ни одной картинки, которую можно нарисовать; ничего не записано");
        const MapRectangle area = BoundsOf(placed);
        if (area.Width > kMostRowPixels)
            return Fail("карта шириной " + std::to_string(area.Width) + " точек слишком широка (самое большее " +
                        std::to_string(kMostRowPixels) + "); ничего не записано");
        try {
            TileFolder folder;
            if (!folder.Begin(folder_)) return Fail(NotWritten(folder.Error()));
            TilePyramid pyramid(placed, area, request_.Format, request_.Quality, threads_);
            bool written;
            {
                const Interruptions interruptions;
                ExportProgress progress(err_, terminal_, "Плитки");
                written = pyramid.Write(folder, [&](int64_t done, int64_t total) {
                    progress.Show(done, total);
                    return !interrupted;
                });
            }
            if (pyramid.Error() == ECANCELED) return Fail("прервано; ничего не записано");
            for (size_t failed : pyramid.Failed())
                troubles.push_back({placed[failed].Line, "не удалось прочитать картинку: " + Shown(placed[failed].RealPath)});
            if (!written) return Fail(NotWritten(pyramid.Error() ? pyramid.Error() : folder.Error()));

            const TileLevels& levels = pyramid.Levels();
            ViewerPyramid viewer{title, area.Width, area.Height, area.Left, area.Top, levels.Top(),
                                 TileEncoder::Extension(request_.Format)};
            if (std::optional<std::string> trouble = CopyLeaflet(folder)) {
                if (!trouble->empty()) return Fail(*trouble + "; ничего не записано");
                return Fail(NotWritten(folder.Error()));
            }
            if (!folder.WriteFile("index.html", ViewerPage(viewer))) return Fail(NotWritten(folder.Error()));
            // Built in a stream: gcc 12 misreads a chain of + from a literal inlined at -O2.
            std::ostringstream mark;
            mark << kTilesMarkFirstLine << "\nmap: " << title << "\nsize: " << area.Width << " x " << area.Height
                 << "\norigin: " << area.Left << " " << area.Top << "\nlevels: 0-" << levels.Top()
                 << "\nformat: " << viewer.Extension << "\n";
            if (!folder.Commit(mark.str())) return Fail(NotWritten(folder.Error()));
            if (!folder.LeftAside().empty())
                final_.push_back("прежние плитки не удалось убрать целиком; они остались в " +
                                 Shown(FromUtf8(folder.LeftAside())));
        } catch (const std::bad_alloc&) {
            return Fail("не хватило памяти; ничего не записано");
        } catch (const std::exception& error) {
            return Fail(std::string("ошибка: ") + error.what() + "; ничего не записано");
        }
        return kExportDone;
    }

    const TilesRequest& request_;
    std::ostream& err_;
    bool terminal_;
    int threads_;
    std::string folder1251_, folder_;
    std::vector<std::string> final_;
};

}  // namespace

int RunTiles(const TilesRequest& request, std::ostream& err, bool terminal, int threads) {
    return TilesRun(request, err, terminal, threads).Run();
}
