/*
 * Carries one alignment from the map file to the report and back to the file. RunAlign sets up the
 * allocator and hands over to MapAligner::Run, which reads the map, places its pictures, passes
 * them to AlignMap as pieces, reports the outcomes and then saves. Pieces, placed pictures and
 * results share one index k, while Line holds the index of a map line. Until the save the new
 * coordinates live in a copy, so the report works on the lines as read.
 */
#include "export/aligncommand.h"

#include "export/exportmap.h"
#include "export/mappictures.h"
#include "map/mapline.h"
#include "map/readproblem.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "lib/textlist.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A 1251 path as the user knows it (UTF-8).
std::string Shown(const std::string& path1251) { return ShownText(path1251).toStdString(); }

// The map file by the name it has on disk (the look-up ignores case).
std::string ShownMap(const std::string& path1251) {
    const std::string onDisk = TextFileOnDisk(path1251);
    return Shown(onDisk.empty() ? path1251 : onDisk);
}

std::string PlaceText(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// A correlation with a decimal comma, as Russian writes it.
std::string ConfidenceText(double confidence) {
    char text[16];
    // 0.874 becomes 0.87 and then 0,87; a locale that already prints a comma passes through the
    // loop unchanged.
    std::snprintf(text, sizeof text, "%.2f", confidence);
    std::string shown = text;
    for (char& c : shown)
        if (c == '.') c = ',';
    return shown;
}

// As the writer itself decides it: the user protected the file (root too),
// or may not write it.
bool ReadOnlyFile(const std::string& path1251) {
    const std::string onDisk = TextFileOnDisk(path1251);
    struct stat info {};
    if (onDisk.empty() || stat(ToUtf8(onDisk).c_str(), &info) != 0) return false;
    // Root passes the access test whatever the mode, so the write bits are looked at first: 0444 &
    // 0222 is 0, a protected file. AT_EACCESS asks for the effective user, the one a write would
    // run as.
    return (info.st_mode & 0222) == 0 || faccessat(AT_FDCWD, ToUtf8(onDisk).c_str(), W_OK, AT_EACCESS) != 0;
}

std::string WriteCauseText(TextListWrite why) {
    switch (why) {
    case TextListWrite::Held: return "файл занят другой программой";
    case TextListWrite::ReadOnlyFile: return "файл только для чтения";
    case TextListWrite::ReadOnlyFolder: return "в папку файла нельзя записывать";
    case TextListWrite::FolderMissing: return "папки этого файла нет: её удалили или переименовали";
    case TextListWrite::NotAFile: return "на месте файла стоит не обычный файл (папка, канал или устройство)";
    case TextListWrite::BadName: return "файл с таким именем создать нельзя";
    case TextListWrite::DiskFull: return "на диске не хватило места";
    case TextListWrite::Changed:
        return "другая копия программы сохранила карту, пока шла подгонка; её изменения не стёрты, "
               "запустите подгонку снова";
    case TextListWrite::NotWhole: return "файл сейчас не удаётся прочитать целиком";
    case TextListWrite::Written:
    case TextListWrite::Failed: break;
    }
    return "система не дала записать файл";
}

// The progress on standard error, "Подгонка: 42%", rewritten in place; only
// on a terminal.
class AlignProgress {
public:
    AlignProgress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    ~AlignProgress() { End(); }
    void Show(int done, int total) {
        if (!terminal_ || total <= 0) return;
        // Widened before multiplying, because 30000000 * 100 no longer fits an int; 1 of 3 gives
        // 33.
        const int percent = int(int64_t(done) * 100 / total);
        if (percent == shown_) return;
        shown_ = percent;
        out_ << "\rПодгонка: " << percent << "%" << std::flush;
    }
    void End() {
        if (shown_ < 0) return;
        out_ << "\n" << std::flush;
        // Back to nothing shown, so the destructor after an explicit End adds no second newline.
        shown_ = -1;
    }

private:
    std::ostream& out_;
    bool terminal_;
    int shown_ = -1;
};

// What became of one line of the map.
struct LineOutcome {
    size_t Line = 0;
    std::string Text;  // the report's line, after "строка N, name: "
    bool Stayed = false;  // it did not find its place
};

// One run over one request. It keeps references to the request, the streams and beforeWrite, so
// they must outlive it; RunAlign uses it as a temporary within the call.
class MapAligner {
public:
    MapAligner(const AlignRequest& request, std::ostream& out, std::ostream& err, bool terminal,
               const std::function<void()>& beforeWrite)
        : request_(request), out_(out), err_(err), terminal_(terminal), beforeWrite_(beforeWrite) {}

    int Run() {
        MapFile map = ReadMapToExport(request_.Map);
        if (map.How() == TextListRead::Missing)
            return Refuse("нет такой карты: " + request_.Map + " (" + Shown(map.Path()) + ")");
        if (const std::optional<ReadProblem> problem = ProblemOf(map.How())) {
            if (!ReadInPart(*problem))
                return Refuse("не удалось прочитать карту " + ShownMap(map.Path()) + ": " + CauseText(*problem));
            return Refuse("карта " + ShownMap(map.Path()) + " прочитана не полностью: " + CauseText(*problem) +
                          "; записав её, подгонка стёрла бы непрочитанное, поэтому карта не подогнана");
        }
        // Asked before the alignment, so the work is not done for a file that cannot take the
        // result; a dry run writes nothing and goes on.
        if (!request_.DryRun && ReadOnlyFile(map.Path()))
            return Refuse("карта " + ShownMap(map.Path()) + " только для чтения, она не записывается; что сдвинулось бы, "
                          "покажет zemlevid --align с --dry-run");

        const MapPictures pictures = PlaceMapPictures(map.Lines());
        // pieces[k] must stay the piece of pictures.Placed[k]: FixedPiece, the loop over
        // result.Pieces and Outcomes pair them by k, so skipping a picture here would move the
        // wrong lines.
        std::vector<AlignPiece> pieces;
        for (const PlacedPicture& placed : pictures.Placed)
            pieces.push_back({placed.RealPath, int(placed.Left), int(placed.Top), int(placed.Layout.Width),
                              int(placed.Layout.Height)});
        AlignOptions options;
        options.Radius = request_.Radius;
        if (!request_.Fixed.empty()) {
            const std::optional<int> fixed = FixedPiece(map.Lines(), pictures);
            if (!fixed) return kAlignFailed;
            options.Fixed = *fixed;
        }

        AlignResult result;
        try {
            // Lives inside the try block, so on bad_alloc it is destroyed, and its line ended,
            // before the handler prints. options.Progress refers to it and must not be called
            // after the block.
            AlignProgress progress(err_, terminal_);
            options.Progress = [&progress](int done, int total) { progress.Show(done, total); };
            result = AlignMap(pieces, options);
        } catch (const std::bad_alloc&) {
            return Refuse("не хватило памяти; карта не подогнана");
        }

        std::vector<LineOutcome> outcomes = Outcomes(map.Lines(), pictures, result);
        // The copy takes the moves while map.Lines() stays as read, so the names and the count
        // below come from the original lines and a dry run leaves the map untouched.
        TextList lines = map.Lines();
        int moved = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const AlignedPiece& piece = result.Pieces[k];
            if (!piece.Moved) continue;
            std::string& line = lines[pictures.Placed[k].Line];
            line = MapLineMovedTo(line, QPoint(piece.X, piece.Y));
            ++moved;
        }
        bool stayed = false;
        for (const LineOutcome& outcome : outcomes) {
            const std::string name = ToUtf8(MapLineName(map.Lines()[outcome.Line]));
            out_ << "строка " << outcome.Line + 1 << (name.empty() ? "" : ", " + name) << ": " << outcome.Text << "\n";
            stayed = stayed || outcome.Stayed;
        }
        if (pictures.Bad)
            out_ << "строка " << pictures.Bad->Line + 1 << ": число не умещается в 64 бита (" << pictures.Bad->Reason
                 << "); эта строка и все после неё остались как есть\n";
        // A line with a bad number leaves the rest unplaced, so the run counts as partial even if
        // every placed picture found its place.
        stayed = stayed || pictures.Bad;
        out_ << "сдвинуто картинок: " << moved << " из " << map.Lines().size() << "\n" << std::flush;

        if (request_.DryRun) {
            out_ << "проба (--dry-run): карта " << ShownMap(map.Path()) << " не записана\n" << std::flush;
        } else if (moved == 0) {
            out_ << "сдвигать нечего: карта " << ShownMap(map.Path()) << " не менялась\n" << std::flush;
        } else {
            if (beforeWrite_) beforeWrite_();
            map.Lines() = lines;
            const MapSaveOutcome saved = map.SaveIfUnchanged();
            // The report is already on standard output by now; a failed save still turns the
            // status into 2.
            if (!saved.Saved())
                return Refuse("карта " + ShownMap(map.Path()) + " не записана: " + WriteCauseText(saved.Write));
            out_ << "карта записана: " << ShownMap(map.Path()) << "\n" << std::flush;
        }
        return stayed ? kAlignInPart : kAlignDone;
    }

private:
    int Refuse(const std::string& text) {
        err_ << "zemlevid: " << text << "\n" << std::flush;
        return kAlignFailed;
    }

    // The piece held: the first line whose picture has the name asked for
    // (the letter case aside; ".bmp" may be typed).
    std::optional<int> FixedPiece(const TextList& lines, const MapPictures& pictures) {
        const std::string wanted = LowerCase1251(FromUtf8(request_.Fixed));
        const auto named = [&](size_t line) {
            const std::string name = LowerCase1251(MapLineName(lines[line]));
            // Typed North.BMP becomes north.bmp and matches a line named North through the added
            // ".bmp". A name that Holds1251 rejects matches no line, whatever its converted form
            // is.
            return Holds1251(request_.Fixed) && (name == wanted || name + ".bmp" == wanted);
        };
        for (size_t line = 0; line < lines.size(); ++line) {
            if (!named(line)) continue;
            // The first line with the name decides: if its picture was not placed, the search ends
            // with a refusal and does not try a later line of the same name.
            for (size_t k = 0; k < pictures.Placed.size(); ++k)
                if (pictures.Placed[k].Line == line) return int(k);
            const bool unplaced = pictures.Bad && line >= pictures.Bad->Line;
            Refuse("картинку «" + request_.Fixed + "» (строка " + std::to_string(line + 1) +
                   "), которая должна остаться на месте, " +
                   (unplaced ? "не размещена: строка " + std::to_string(pictures.Bad->Line + 1) + " и все после неё остались как есть"
                            : std::string("не удалось прочитать")) +
                   "; карта не подогнана");
            return std::nullopt;
        }
        Refuse("на карте нет картинки «" + request_.Fixed + "», которая должна остаться на месте; карта не подогнана");
        return std::nullopt;
    }

    // Each placed or unread line's outcome, in file order.
    static std::vector<LineOutcome> Outcomes(const TextList& lines, const MapPictures& pictures,
                                             const AlignResult& result) {
        std::vector<LineOutcome> outcomes;
        size_t unread = 0;
        for (size_t k = 0; k <= pictures.Placed.size(); ++k) {
            const size_t before = k < pictures.Placed.size() ? pictures.Placed[k].Line : lines.size();
            for (; unread < pictures.Unread.size() && pictures.Unread[unread].Line < before; ++unread)
                outcomes.push_back(UnreadOutcome(pictures.Unread[unread]));
            if (k < pictures.Placed.size()) outcomes.push_back(PlacedOutcome(pictures.Placed[k], result.Pieces[k]));
        }
        return outcomes;
    }

    static LineOutcome PlacedOutcome(const PlacedPicture& placed, const AlignedPiece& piece) {
        const std::string was = PlaceText(int(placed.Left), int(placed.Top));
        LineOutcome outcome{placed.Line, {}, false};
        // A move on the grid is told by its reason instead of a confidence, so it has to be tested
        // before the general move.
        if (piece.Moved && piece.Reason == AlignReason::OnGrid) {
            outcome.Text = was + " → " + PlaceText(piece.X, piece.Y) + ", " + DescribeReason(piece.Reason);
        } else if (piece.Moved) {
            outcome.Text = was + " → " + PlaceText(piece.X, piece.Y) + ", уверенность " + ConfidenceText(piece.Confidence);
        } else if (piece.Reason == AlignReason::OnGrid) {
            outcome.Text = "уже на своём месте " + was + ", " + DescribeReason(piece.Reason);
        } else if (piece.Reason == AlignReason::Held) {
            outcome.Text = "остаётся на месте " + was + ", к ней подогнаны другие";
        } else if (piece.Reason == AlignReason::Aligned) {
            outcome.Text = "уже на своём месте " + was + ", уверенность " + ConfidenceText(piece.Confidence);
        } else {
            outcome.Text = "осталась на месте " + was + ": " + DescribeReason(piece.Reason) +
                           (piece.Detail.empty() ? "" : " (" + Shown(piece.Detail) + ")");
            // Only here does a placed picture count as stayed; one that is held, or already in its
            // place, does not make the run partial.
            outcome.Stayed = true;
        }
        return outcome;
    }

    static LineOutcome UnreadOutcome(const UnreadPicture& unread) {
        LineOutcome outcome{unread.Line, {}, true};
        // No Path means the line names no picture, a Path without a RealPath that no file was
        // found for it, and both that the file was found but could not be read.
        if (unread.Path.empty())
            outcome.Text = "в строке нет имени картинки; строка осталась как есть";
        else if (unread.RealPath.empty())
            outcome.Text = "осталась на месте: нет файла изображения " + Shown(unread.Path);
        else
            outcome.Text = "осталась на месте: не удалось прочитать картинку " + Shown(unread.RealPath);
        return outcome;
    }

    const AlignRequest& request_;
    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    const std::function<void()>& beforeWrite_;
};

}  // namespace

int RunAlign(const AlignRequest& request, std::ostream& out, std::ostream& err, bool terminal,
             const std::function<void()>& beforeWrite) {
    // Every pair reads its strips into buffers of a few hundred kB to a few
    // MB and lets them go. Left to itself, the allocator maps each afresh
    // and hands it back, and the kernel zeroes every page again: a third of
    // a map's alignment went to that. Kept instead (a few MB a thread: this
    // process ends with the run), they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Both settings hold for the whole process and come before MapAligner is made, so its buffers
    // fall under them: requests below 32 MiB come from the heap, and up to 64 MiB of free memory
    // at its top is kept.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return MapAligner(request, out, err, terminal, beforeWrite).Run();
}
