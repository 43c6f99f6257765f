/*
 * Runs a map export from the command line and reports how it went as an exit status and messages
 * on the error stream. RunCommandLineWithoutWindows parses the arguments and either hands back
 * nothing, so that the windows open, or finishes the run itself. An export goes through Exporter:
 * the output name and format are settled first, then the map is read, the output is checked
 * against the files being read, and Compose draws bands into the picture writer, which writes
 * through an ExportFile. Picture troubles and closing messages are collected on the way and handed
 * to EndCommandRun together.
 */
#include "export/exportcommand.h"

#include "export/aligncommand.h"
#include "export/bandpipeline.h"
#include "export/commandmap.h"
#include "export/commandtexts.h"
#include "export/exportfile.h"
#include "export/exportmap.h"
#include "export/exportprogress.h"
#include "export/mappictures.h"
#include "export/outputclash.h"
#include "export/picturewriter.h"
#include "export/tilescommand.h"
#include "map/mapfilepath.h"
#include "map/mapline.h"
#include "picture/picturepath.h"
#include "map/readproblem.h"
#include "lib/textfields.h"
#include "lib/textlist.h"
#include "platform/displaycheck.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SizeText(int64_t width, int64_t height) { return std::to_string(width) + " × " + std::to_string(height); }

// What stands at a path that is no regular file.
std::string OddFileText(const std::string& path1251) {
    // stat follows links, so a link to a folder is called a folder. A stat that fails and a kind
    // not listed, such as a socket, get the same general text.
    struct stat info {};
    if (stat(ToUtf8(path1251).c_str(), &info) != 0) return "на этом месте не обычный файл";
    if (S_ISDIR(info.st_mode)) return "на этом месте папка";
    if (S_ISFIFO(info.st_mode)) return "на этом месте канал (FIFO), а не файл";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "на этом месте устройство, а не файл";
    return "на этом месте не обычный файл";
}

// The writer's reason first: a refusal it made itself leaves no errno.
std::string WriteFailureText(const ExportFile& file, const std::string& path1251) {
    using Refusal = AtomicFileWriter::Refusal;
    switch (file.Refusal()) {
    case Refusal::Held: return "файл занят другой копией программы";
    case Refusal::ReadOnlyFile: return "файл только для чтения";
    case Refusal::NotAFile: return OddFileText(path1251);
    case Refusal::BadName: return "такое имя файла недопустимо";
    case Refusal::FolderMissing: return "нет такой папки";
    // An exhausted quota keeps its own wording; any other errno under this refusal, 0 included, is
    // worded as a full disk.
    case Refusal::DiskFull: return file.Error() == EDQUOT ? ErrorText(EDQUOT) : ErrorText(ENOSPC);
    case Refusal::None:
    case Refusal::ReadOnlyFolder:
    case Refusal::Failed: break;
    }
    return ErrorText(file.Error());
}

class Exporter {
public:
    Exporter(const ExportRequest& request, std::ostream& err, bool terminal, const BandLimits& limits)
        : request_(request), err_(err), terminal_(terminal), limits_(limits) {}

    int Run() {
        // Before the map is looked up: that moves the current folder.
        const std::optional<std::string> output = TypedPath1251(request_.Output);
        // The writer is picked from the name alone, so a wrong ending is refused before any map is
        // read. It is null in both failing cases, hence the test of output comes first below:
        // otherwise a name 1251 cannot hold would be blamed on its ending.
        std::unique_ptr<PictureWriter> writer = output ? WriterFor(*output) : nullptr;
        if (!output) return Refuse("имя файла «" + request_.Output + "» нельзя записать в кодировке карт");
        if (!writer) return Refuse("файл картинки должен кончаться на .png или .bmp: " + request_.Output);

        std::optional<CommandMap> map = ReadCommandMap(
            request_.Map, [this](const std::string& text) { Say(text); }, "картинка собрана из прочитанного", "файл не записан");
        if (!map) return kExportFailed;
        // This has to come before Compose, whose commit replaces whatever stands at the output
        // path.
        if (const std::optional<std::string> clash = ClashWithWhatIsRead(*output, map->File.Path(), map->Pictures))
            return Refuse("файл " + Shown(*output) + " нельзя заменить картой: " + *clash + "; файл не записан");
        const int result = Compose(*output, *writer, map->Pictures.Placed, map->Troubles);
        return EndCommandRun(result, *map, final_, [this](const std::string& text) { Say(text); });
    }

private:
    void Say(const std::string& text) { err_ << "zemlevid: " << text << "\n" << std::flush; }
    int Refuse(const std::string& text) {
        Say(text);
        return kExportFailed;
    }

    // What the output would overwrite that the export itself reads: the map
    // file, the catalogue or a picture of the map (a picture drawn over
    // itself would be lost for good).
    static std::optional<std::string> ClashWithWhatIsRead(const std::string& output, const std::string& mapPath,
                                                          const MapPictures& pictures) {
        std::vector<std::string> files{TextFileOnDisk(mapPath), TextFileOnDisk(CatalogueFilePath())};
        std::vector<size_t> lines{0, 0};
        std::unordered_set<std::string> seen;
        const auto add = [&](const std::string& path, size_t line) {
            if (!path.empty() && seen.insert(path).second) files.push_back(path), lines.push_back(line);
        };
        for (const PlacedPicture& placed : pictures.Placed) add(placed.RealPath, placed.Line);
        // A file that was found but could not be read as a picture is still protected; an empty
        // RealPath, where nothing was found, is skipped by add.
        for (const UnreadPicture& unread : pictures.Unread) add(unread.RealPath, unread.Line);
        const std::optional<size_t> same = SameFileAs(output, files);
        if (!same) return std::nullopt;
        if (*same == 0) return "это файл самой карты";
        if (*same == 1) return "это список карт";
        return "это картинка карты из строки " + std::to_string(lines[*same] + 1) + " (" + Shown(files[*same]) + ")";
    }

    // Composes and writes the picture; what went wrong with the file is
    // said after the pictures that could not be read.
    int Compose(const std::string& output, PictureWriter& writer, const std::vector<PlacedPicture>& placed,
                std::vector<PictureTrouble>& troubles) {
        if (placed.empty()) {
            // Assigned, not copied in: gcc 12 misreads that copy of a literal inlined at -O3.
            final_.emplace_back() = "на карте нет ни одной картинки, которую можно нарисовать; файл не записан";
            return kExportFailed;
        }
        const MapRectangle area = BoundsOf(placed);
        const ZoomAxis across(area.Width, request_.Percent), down(area.Height, request_.Percent);
        // The map's own width is held to the limit as well as the zoomed one, so a map that is too
        // wide is refused even when a small percentage would bring the output under it.
        if (area.Width > kMostRowPixels || across.OutputLength() > kMostRowPixels) {
            final_.push_back("карта шириной " + std::to_string(area.Width) + " точек слишком широка для выгрузки (самое большее " +
                             std::to_string(kMostRowPixels) + "); файл не записан");
            return kExportFailed;
        }
        // Asked before the file is begun, so a picture too large for the format is refused with
        // the output path untouched.
        if (!writer.Holds(across.OutputLength(), down.OutputLength())) {
            final_.push_back("картинка " + SizeText(across.OutputLength(), down.OutputLength()) +
                             " точек слишком велика для этого формата; файл не записан");
            return kExportFailed;
        }
        try {
            // Bands are composed in the order the format stores its rows, because ExportFile can
            // only append.
            const auto direction = writer.BottomUp() ? BandCompositor::Direction::Up : BandCompositor::Direction::Down;
            BandRenderer renderer(placed, area, request_.Percent, writer.Background(), direction, limits_);
            ExportFile file;
            bool written = file.Begin(output) && writer.Begin(file, renderer.Width(), renderer.Height());
            if (written) {
                ExportProgress progress(err_, terminal_);
                int64_t rows = 0;
                written = RunBandPipeline(renderer, [&](const OutputBand& band) {
                    rows += band.Rows;
                    const bool ok = writer.WriteBand(band.Pixels.data(), band.Rows);
                    progress.Show(rows, renderer.Height());
                    return ok;
                });
                progress.End();
                // Commit runs only after every band and Finish have succeeded; an earlier failure
                // skips it, so nothing is renamed over the target.
                written = written && writer.Finish() && file.Commit();
            }
            // These passed the header check but failed while being drawn. Failed gives indexes
            // into placed, turned into map lines here; they are noted even when the writing failed
            // too.
            for (size_t failed : renderer.Failed())
                troubles.push_back({placed[failed].Line, "не удалось прочитать картинку: " + Shown(placed[failed].RealPath)});
            if (!written) {
                final_.push_back("не удалось записать " + Shown(output) + ": " + WriteFailureText(file, output) +
                                 "; файл не записан");
                return kExportFailed;
            }
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base class, which would otherwise take it and
            // show the library's text.
            final_.push_back("не хватило памяти; файл не записан");
            return kExportFailed;
        } catch (const std::exception& error) {
            final_.push_back(std::string("ошибка: ") + error.what() + "; файл не записан");
            return kExportFailed;
        }
        // Pictures that failed do not change this result; EndCommandRun gets them in the map's
        // Troubles, which troubles refers to.
        return kExportDone;
    }

    const ExportRequest& request_;
    std::ostream& err_;
    bool terminal_;
    BandLimits limits_;
    std::vector<std::string> final_;
};

}  // namespace

int RunExport(const ExportRequest& request, std::ostream& err, bool terminal, const BandLimits& limits) {
    return Exporter(request, err, terminal, limits).Run();
}

std::optional<int> RunCommandLineWithoutWindows(int argc, char** argv) {
    // Skips the program name. With argc 3 this takes argv[1] and argv[2]; with argc 0 the min
    // keeps the start from passing the end, giving an empty list.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const CommandLine line = ReadCommandLine(arguments);
    switch (line.What) {
    case CommandLine::Kind::Windows:
        if (DisplayAvailable(line.Platform, line.Display)) return std::nullopt;
        std::cerr << "zemlevid: окнам программы нужен экран (X11 или Wayland), а его нет: DISPLAY не задан или "
                     "экран не отвечает; выгрузке, плиткам и подгонке карты (zemlevid --export, --tiles, "
                     "--align) экран не нужен\n"
                  << std::flush;
        return kExportFailed;
    case CommandLine::Kind::Help: std::cout << UsageText() << std::flush; return kExportDone;
    case CommandLine::Kind::Wrong:
        std::cerr << "zemlevid: " << line.Error << "\n\n" << UsageText() << std::flush;
        return kExportFailed;
    case CommandLine::Kind::Align: return RunAlign(line.Align, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    case CommandLine::Kind::Tiles: return RunTiles(line.Tiles, std::cerr, isatty(STDERR_FILENO) == 1);
    case CommandLine::Kind::Export: break;
    }
    // The progress line goes to standard error, so that is the stream tested; redirecting standard
    // output does not hide it.
    return RunExport(line.Export, std::cerr, isatty(STDERR_FILENO) == 1);
}
