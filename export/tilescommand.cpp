/*
 * Checks the folder, reads the map, makes the pyramid and turns the outcome into messages and an
 * exit status. The cheap refusals come first, so a folder that cannot be used costs no reading of
 * the map. While tiles are made, a signal only sets a flag; the progress callback reads it after a
 * band and answers false, which ends the run the ordinary way, with a status and messages like
 * other failures.
 */
#include "export/tilescommand.h"

#include "export/commandmap.h"
#include "export/exportcommand.h"
#include "export/exportmap.h"
#include "export/exportprogress.h"
#include "export/tilesmaker.h"

#include <atomic>
#include <csignal>

namespace {

// Ctrl+C (or a polite kill) while the pyramid is made: the bands stop and
// the unfinished folder is removed instead of being left behind.
std::atomic<bool> interrupted{false};
void Interrupt(int) { interrupted = true; }

class Interruptions {
public:
    Interruptions() {
        // Cleared before the handlers are in, so a signal from an earlier run does not stop this
        // one, and one that comes after them is not wiped.
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = Interrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~Interruptions() {
        // What was there before is put back, so after this object's life the signals act as they
        // did.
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
        if (const std::optional<std::string> refusal = TilesFolderRefusal(*folder1251)) return Refuse(*refusal);

        std::optional<CommandMap> map = ReadCommandMap(
            request_.Map, [this](const std::string& text) { Say(text); }, "плитки сделаны из прочитанного", "ничего не записано");
        if (!map) return kExportFailed;
        const TilesTarget target{*folder1251, TilesTitle(map->File.Path()), request_.Format, request_.Quality, threads_};
        TilesMade made;
        {
            // Declared before the progress line, so it goes after it; the block ends before the
            // outcome is told, with the old handlers back by then.
            const Interruptions interruptions;
            ExportProgress progress(err_, terminal_, "Плитки");
            made = MakeTilePyramid(target, map->Pictures.Placed, map->Troubles, [&](int64_t done, int64_t total) {
                progress.Show(done, total);
                return !interrupted;
            });
        }
        return EndCommandRun(made.Status, *map, made.Messages, [this](const std::string& text) { Say(text); });
    }

private:
    void Say(const std::string& text) { err_ << "zemlevid: " << text << "\n" << std::flush; }
    int Refuse(const std::string& text) {
        Say(text);
        return kExportFailed;
    }

    const TilesRequest& request_;
    std::ostream& err_;
    bool terminal_;
    int threads_;
};

}  // namespace

int RunTiles(const TilesRequest& request, std::ostream& err, bool terminal, int threads) {
    return TilesRun(request, err, terminal, threads).Run();
}
