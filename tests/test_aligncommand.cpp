// Aligning a map from the command line: a small map cut from one made-up
// sheet, its pieces dropped a few pixels off their places; the map file
// after a run, byte for byte, the exit status and what the person is told,
// for each way a run ends.
#include "export/aligncommand.h"
#include "export/exportarguments.h"
#include "picture/bmpfilewriter.h"
#include "platform/text1251.h"
#include "support/testsupport.h"
#include "support/texturedsheet.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Fixes the texture, so a caller chooses only the size and the seed.
QImage Sheet(int width, int height, unsigned seed) {
    return TexturedSheet(width, height, seed, SheetTexture{32, 100, 1500});
}

// Four pieces of 160 × 110 cut from a 300 × 200 sheet, each overlapping its
// neighbours by 20 pixels: their places on the map are where they were cut.
struct Piece {
    const char* Name;
    // Both the corner of the crop in the sheet and the right place on the map, so the expected
    // places need no table of their own.
    int X, Y;
};
// The last piece ends at 140 + 160 = 300 and 90 + 110 = 200, exactly the sheet's far corner. A
// piece reaching past it would be filled out by QImage::copy with pixels that are not of the
// sheet.
constexpr Piece kPieces[] = {{"a", 0, 0}, {"b", 140, 0}, {"c", 0, 90}, {"d", 140, 90}};

// Puts a line end after the last line too, and gives an empty string for no lines. Expected and
// written files both go through here, so a byte for byte comparison also covers line ends and
// encoding.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += FromUtf8(line) + "\r\n";
    return bytes;
}

// A program folder holding the pieces in img/ and maps made by the test.
class AlignFolder {
public:
    AlignFolder() {
        // Made once and shared by all the folders; the pieces are copies, so no test can change it
        // for another.
        static const QImage sheet = Sheet(300, 200, 3);
        QDir().mkpath(QString::fromStdString(ToUtf8(folder_.File("img"))));
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot stand in a constructor.
        for (const Piece& piece : kPieces)
            EXPECT_TRUE(WriteBmpFile(sheet.copy(piece.X, piece.Y, 160, 110).convertToFormat(QImage::Format_RGB888),
                                     folder_.File("img/" + std::string(piece.Name) + ".bmp")));
    }
    // Takes the name in UTF-8, as the literals here are written, and returns the path in the
    // program's encoding. System calls such as chmod therefore need ToUtf8 around the result.
    std::string MapPath(const std::string& name) const { return folder_.File(FromUtf8(name) + ".txt"); }
    void AddMap(const std::string& name, const std::vector<std::string>& lines) { WriteBytes(MapPath(name), CrLf(lines)); }
    const std::string& Root() const { return folder_.Path(); }

    struct Run {
        // Stays -1 until a run sets it, so a result nobody filled in does not pass for a status of
        // 0.
        int Status = -1;
        std::string Out, Err;
    };
    // words: what follows --align, read as the program reads its command line.
    Run Align(const std::vector<std::string>& words, const std::function<void()>& beforeWrite = {}) {
        std::vector<std::string> arguments{"--align"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const CommandLine line = ReadCommandLine(arguments);
        Run run;
        // A command line that is refused counts as a failed run with its error as the error
        // output. Thus a case such as --radius=1025 is checked the same way as one that fails
        // inside RunAlign.
        if (line.What != CommandLine::Kind::Align) {
            run.Status = kAlignFailed;
            run.Err = line.Error;
            return run;
        }
        std::ostringstream out, err;
        run.Status = RunAlign(line.Align, out, err, false, beforeWrite);
        run.Out = out.str(), run.Err = err.str();
        return run;
    }

private:
    TempProgramFolder folder_;
};

// Every piece but a dropped a few pixels off, one with a note after its place.
const std::vector<std::string> kDropped{"a|0|0", "b|143|-2|заметка", "c|-3|94", "d|138|93"};
// Against these places b was dropped by (+3, -2), c by (-3, +4) and d by (-2, +3). The note after
// b has to come through the rewriting untouched.
const std::vector<std::string> kHome{"a|0|0", "b|140|0|заметка", "c|0|90", "d|140|90"};

struct RunCase {
    // Becomes the name of the test, so it must be unique among the cases and hold only characters
    // GoogleTest accepts there, such as letters and digits.
    const char* Name;
    std::vector<std::string> Lines;  // the map «Карта»
    std::vector<std::string> Words;  // after --align
    int Status;
    // None and a list equal to Lines would demand the same bytes; none is the shorter way to say
    // that the run must leave the file alone.
    std::optional<std::vector<std::string>> After;  // the file's lines after; none: byte for byte as before
    std::vector<const char*> Says;  // parts of what is told, standard output and error together
};

class AlignRun : public ::testing::TestWithParam<RunCase> {};

// Each case gets a fresh folder, writes its map, runs the command and then compares status, file
// and messages. The checks do not stop at the first failure, so one run shows all that differs.
TEST_P(AlignRun, WritesOnlyTheMovedPlaces) {
    const RunCase& c = GetParam();
    AlignFolder folder;
    // The file has this one name, while the cases type «карта» or «КАРТА» as well. Reading back by
    // the fixed name also shows that the run wrote to this file and not to one named as typed.
    folder.AddMap("Карта", c.Lines);
    const std::string before = ReadBytes(folder.MapPath("Карта"));
    const AlignFolder::Run run = folder.Align(c.Words);
    EXPECT_EQ(run.Status, c.Status) << run.Out << run.Err;
    EXPECT_EQ(ReadBytes(folder.MapPath("Карта")), c.After ? CrLf(*c.After) : before) << run.Out << run.Err;
    // The two streams are searched joined, so a case need not say which of them carries the
    // message.
    for (const char* part : c.Says) EXPECT_NE((run.Out + run.Err).find(part), std::string::npos) << run.Out << run.Err;
    // A failed run must keep standard output empty, so that whatever it has to say goes to the
    // error stream.
    if (run.Status == kAlignFailed) EXPECT_EQ(run.Out, "");
}

// Status 0 is a full success, a dry run and nothing to move included; 1 means that some line could
// not be placed, though others may have been moved and written; 2 means that the run was refused.
// Holding a piece shifts the whole map to it: with b held at (143, -2), which is (+3, -2) from
// home, c goes to (0 + 3, 90 - 2) = (3, 88). With d held the shift is (-2, +3), so b goes to (138,
// 3). A radius of 2 is too small because b is 3 off across, c 4 down and d 3 down.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignRun,
    ::testing::Values(
        RunCase{"EveryPieceFindsItsPlace", kDropped, {"карта"}, 0, kHome,
                {"строка 2, b: (143, -2) → (140, 0), уверенность 0,", "строка 1, a: остаётся на месте (0, 0)",
                 "сдвинуто картинок: 3 из 4", "карта записана"}},
        RunCase{"DryRunWritesNothing", kDropped, {"--dry-run", "Карта"}, 0, std::nullopt,
                {"(-3, 94) → (0, 90)", "не записана"}},
        RunCase{"NothingToMove", kHome, {"КАРТА"}, 0, std::nullopt,
                {"строка 4, d: уже на своём месте (140, 90)", "сдвигать нечего"}},
        RunCase{"HeldByNameInAnyCase", kDropped, {"Карта", "--fixed", "B"}, 0,
                std::vector<std::string>{"a|3|-2", "b|143|-2|заметка", "c|3|88", "d|143|88"},
                {"строка 2, b: остаётся на месте (143, -2)", "(0, 0) → (3, -2)"}},
        RunCase{"HeldByFileName", kDropped, {"Карта", "--fixed=D.bmp"}, 0,
                std::vector<std::string>{"a|-2|3", "b|138|3|заметка", "c|-2|93", "d|138|93"}, {}},
        RunCase{"HeldPictureNotOnTheMap", kDropped, {"Карта", "--fixed", "e"}, 2, std::nullopt,
                {"нет картинки «e»"}},
        RunCase{"HeldPictureMissing", {"a|0|0", "e|5|5", "b|143|-2"}, {"Карта", "--fixed", "e"}, 2, std::nullopt,
                {"картинку «e» (строка 2)"}},
        RunCase{"AMissingPictureStaysAndIsListed", {"a|0|0", "пропала|7|7|x", "b|143|-2", "|1|1"}, {"Карта"}, 1,
                std::vector<std::string>{"a|0|0", "пропала|7|7|x", "b|140|0", "|1|1"},
                {"строка 2, пропала: осталась на месте: нет файла изображения", "img/пропала.bmp",
                 "строка 4: в строке нет имени картинки"}},
        RunCase{"APieceWithNoNeighbourStays", {"a|0|0", "c|-3|94", "d|900|900"}, {"Карта"}, 1,
                std::vector<std::string>{"a|0|0", "c|0|90", "d|900|900"},
                {"строка 3, d: осталась на месте (900, 900): рядом нет соседей"}},
        RunCase{"LinesAfterAHugeNumberStayAsRead", {"a|0|0", "b|143|-2", "c|99999999999999999999|0", "d|138|93"},
                {"Карта"}, 1, std::vector<std::string>{"a|0|0", "b|140|0", "c|99999999999999999999|0", "d|138|93"},
                {"строка 3: число не умещается в 64 бита"}},
        RunCase{"ARadiusTooSmallToReach", kDropped, {"Карта", "--radius", "2"}, 1, std::nullopt, {"осталась на месте"}},
        RunCase{"ARadiusOutOfBounds", kDropped, {"Карта", "--radius=1025"}, 2, std::nullopt, {"радиус «1025»"}},
        RunCase{"NoSuchMap", kDropped, {"Азия"}, 2, std::nullopt, {"нет такой карты: Азия"}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.Name); });

// A sheet cut on a grid of 3 × 3 pieces of 160², edge to edge, its right
// column open sea (one grey and a scanner's grain): the sea pieces have
// nothing at their edges to go by, so the grid places them, and each
// line says so.
TEST(AlignRunOnAGrid, ThePiecesOfSeaAreToldTheGridPlacedThem) {
    QImage sheet = TexturedSheet(480, 480, 29).convertToFormat(QImage::Format_RGB32);
    // The seed makes a run repeatable, but the standard leaves the distributions' algorithms to
    // the library. The expected places are therefore computed from the grid and not from the
    // numbers drawn.
    std::mt19937 random(4);
    std::normal_distribution<double> grain(0.0, 2.0);
    // Both ends are included, so two pieces can be up to 40 pixels off each other on an axis,
    // still within the default radius of 64.
    std::uniform_int_distribution<int> off(-20, 20);
    TempProgramFolder folder;
    QDir().mkpath(QString::fromStdString(ToUtf8(folder.File("img"))));
    std::vector<std::string> dropped, home;
    for (int i = 0; i < 9; ++i) {
        // Row by row from the top left: piece 5 has its corner at (320, 160).
        const int x = 160 * (i % 3), y = 160 * (i / 3);
        QImage piece = sheet.copy(x, y, 160, 160);
        for (int py = 0; py < 160; ++py)
            for (int px = 0; px < 160; ++px) {
                // The sea begins at 300 and not at 320, where the right column begins. The middle
                // pieces thus end in 20 pixels of sea, and both sides of that seam are
                // featureless.
                const QRgb p = x + px >= 300 ? qRgb(30, 60, 140) : piece.pixel(px, py);
                // Without the clamp a value just below 0 would wrap round in qRgb to a bright one,
                // since it keeps only the low eight bits.
                auto channel = [&](int c) { return std::clamp(int(std::lround(c + grain(random))), 0, 255); };
                piece.setPixel(px, py, qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p))));
            }
        const std::string name = "s" + std::to_string(i);
        ASSERT_TRUE(WriteBmpFile(piece.convertToFormat(QImage::Format_RGB888), folder.File("img/" + name + ".bmp")));
        // The first piece stays at the origin: with nothing named in --fixed it is the one held,
        // and the others are placed from it. Were it moved, the whole map would come out shifted
        // from home.
        const int dx = i == 0 ? 0 : off(random), dy = i == 0 ? 0 : off(random);
        dropped.push_back(name + "|" + std::to_string(x + dx) + "|" + std::to_string(y + dy));
        home.push_back(name + "|" + std::to_string(x) + "|" + std::to_string(y));
    }
    const std::string map = folder.File("m.txt");
    WriteBytes(map, CrLf(dropped));
    std::ostringstream out, err;
    // Goes through the real command line reader, so the run has the default radius and no held
    // piece.
    const CommandLine line = ReadCommandLine({"--align", "m"});
    ASSERT_EQ(line.What, CommandLine::Kind::Align);
    EXPECT_EQ(RunAlign(line.Align, out, err, false), kAlignDone) << out.str() << err.str();
    EXPECT_EQ(ReadBytes(map), CrLf(home)) << out.str();
    for (int i : {3, 6, 9})
        EXPECT_NE(out.str().find("строка " + std::to_string(i) + ", s" + std::to_string(i - 1) + ": ("), std::string::npos)
            << out.str();
    const std::string told = out.str();
    size_t count = 0;
    // Counting and not just finding shows that the three sea pieces are the only ones said to be
    // placed by the grid.
    for (size_t at = told.find("по сетке карты"); at != std::string::npos; at = told.find("по сетке карты", at + 1)) ++count;
    EXPECT_EQ(count, 3u) << told;
}

// What is in the map file's place when the time comes to write it.
TEST(AlignRefused, NeverWritesOverWhatItMustNot) {
    // Either step may be left empty. Before spoils the map ahead of the run, During while the run
    // already holds its result, and Why is looked for in the error output only.
    struct Refusal {
        const char* Name;
        std::function<void(const std::string& map)> Before;  // before the run
        std::function<void(const std::string& map)> During;  // between the alignment and the writing
        const char* Why;
    };
    // Puts b at 150, a place found neither in the dropped map nor in the aligned one, so writing
    // over it would show. The lambda below holds it by reference, so it must be declared before
    // the table and outlive it.
    const std::string otherCopy = CrLf({"a|0|0", "b|150|0"});
    const Refusal refusals[] = {
        {"ReadOnlyMap", [](const std::string& map) { chmod(ToUtf8(map).c_str(), 0444); }, {}, "только для чтения"},
        {"SavedByAnotherCopyMeanwhile", {}, [&](const std::string& map) { WriteBytes(map, otherCopy); },
         "другая копия программы сохранила карту"},
        {"MadeReadOnlyMeanwhile", {}, [](const std::string& map) { chmod(ToUtf8(map).c_str(), 0444); },
         "файл только для чтения"},
        {"ReadInPart", [](const std::string& map) { WriteBytes(map, CrLf({"a|0|0", "b|143|-2"}) + '\0' + "c|-3|94"); },
         {}, "прочитана не полностью"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        AlignFolder folder;
        folder.AddMap("m", kDropped);
        const std::string map = folder.MapPath("m");
        if (refusal.Before) refusal.Before(map);
        // Read after Before has run, since what that step left in the file is what must survive.
        const std::string before = ReadBytes(map);
        std::string during;
        // The callback notes the file's bytes as they are just ahead of the writing. A run refused
        // earlier may never reach it, which leaves the note empty; so it is used below only for
        // cases with a During step. If such a case failed too early, the empty note would not
        // match the map, and the test would tell.
        const AlignFolder::Run run = folder.Align({"m"}, [&] {
            if (refusal.During) refusal.During(map);
            during = ReadBytes(map);
        });
        EXPECT_EQ(run.Status, kAlignFailed) << run.Out << run.Err;
        EXPECT_NE(run.Err.find(refusal.Why), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(map), refusal.During ? during : before);
        chmod(ToUtf8(map).c_str(), 0644);
    }
}

TEST(AlignCommandLine, IsReadAsTyped) {
    using Kind = CommandLine::Kind;
    struct Typed {
        std::vector<std::string> Arguments;
        Kind What;
        AlignRequest Request;  // for Align
        std::string Error;     // part of it, for Wrong
    };
    // The radius is tried at both accepted ends, 1 and 1024, and just below at 0. A single dash
    // does not make an option, so «-карта-» is a map name, and options may stand before or after
    // the map. The word after --radius is taken as its value even when it starts with a dash: -5
    // is reported as a bad radius, not as an unknown parameter.
    const Typed table[] = {
        {{"--align", "Европа"}, Kind::Align, {"Европа", "", 64, false}, ""},
        {{"--align", "--dry-run", "--radius", "1", "-карта-", "--fixed", "европа-1-2"}, Kind::Align,
         {"-карта-", "европа-1-2", 1, true}, ""},
        {{"--align", "./m.txt", "--radius=1024", "--fixed=a b"}, Kind::Align, {"./m.txt", "a b", 1024, false}, ""},
        {{"--align"}, Kind::Wrong, {}, "нужна карта"},
        {{"--align", ""}, Kind::Wrong, {}, "имя карты пусто"},
        {{"--align", "Европа", "Азия"}, Kind::Wrong, {}, "лишний параметр Азия"},
        {{"--align", "Европа", "--fixed"}, Kind::Wrong, {}, "после --fixed нужно имя"},
        {{"--align", "Европа", "--fixed="}, Kind::Wrong, {}, "после --fixed нужно имя"},
        {{"--align", "Европа", "--radius"}, Kind::Wrong, {}, "после --radius нужен радиус"},
        {{"--align", "Европа", "--radius", "0"}, Kind::Wrong, {}, "радиус «0»"},
        {{"--align", "Европа", "--radius", "-5"}, Kind::Wrong, {}, "радиус «-5»"},
        {{"--align", "Европа", "--radius", "12.5"}, Kind::Wrong, {}, "радиус «12.5»"},
        {{"--align", "Европа", "--zoom", "50"}, Kind::Wrong, {}, "неизвестный параметр --zoom"},
        {{"-platform", "offscreen", "--align", "Европа"}, Kind::Wrong, {}, "--align пишется первым"},
        {{"Европа", "--align"}, Kind::Wrong, {}, "--align пишется первым"},
    };
    for (const Typed& typed : table) {
        std::string shown;
        for (const std::string& argument : typed.Arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = ReadCommandLine(typed.Arguments);
        EXPECT_EQ(line.What, typed.What);
        // For lines that are accepted the expected part is empty, and an empty string is found in
        // any text, so this check says something only for the wrong ones.
        EXPECT_NE(line.Error.find(typed.Error), std::string::npos) << line.Error;
        // A refused line promises nothing about the request, so its fields are left unchecked.
        if (typed.What != Kind::Align) continue;
        EXPECT_EQ(line.Align.Map, typed.Request.Map);
        EXPECT_EQ(line.Align.Fixed, typed.Request.Fixed);
        EXPECT_EQ(line.Align.Radius, typed.Request.Radius);
        EXPECT_EQ(line.Align.DryRun, typed.Request.DryRun);
    }
    EXPECT_NE(UsageText().find("zemlevid --align КАРТА [--fixed КАРТИНКА] [--radius ТОЧКИ] [--dry-run]"),
              std::string::npos);
}

// The executable itself, copied into a program folder of its own and started
// with no display at all, as a script starts it.
TEST(AlignProgram, RunsWithoutADisplay) {
    const char* built = std::getenv("ZEMLEVID_PROGRAM");
    // The test needs a built executable, so without one it is skipped and not failed.
    if (!built) GTEST_SKIP() << "ZEMLEVID_PROGRAM names no executable";
    AlignFolder folder;
    const QString program = QString::fromStdString(ToUtf8(folder.Root())) + "/zemlevid";
    // QFile::copy carries the permissions over, so the copy can be started. No working directory
    // is set for it and no folder is passed, so it has to find the map and img/ from where it lies
    // itself.
    ASSERT_TRUE(QFile::copy(built, program));
    folder.AddMap("Европа", kDropped);
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed from a copy of the environment, so the test's own is untouched. A platform set
        // for the test run, such as offscreen, would otherwise hide that the program needs a
        // display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        AlignFolder::Run result;
        // An exit code means something only after a normal exit; a crash becomes -1, which none of
        // the checks below accept.
        result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Out = process.readAllStandardOutput().toStdString();
        result.Err = process.readAllStandardError().toStdString();
        return result;
    };
    const AlignFolder::Run help = run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("zemlevid --align КАРТА"), std::string::npos) << help.Out;

    // Comes before the real run on the same map: a refused command must leave the dropped places
    // as they are for the last run to align.
    const AlignFolder::Run wrong = run({"--align", "Европа", "--radius", "0"});
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_NE(wrong.Err.find("Использование"), std::string::npos) << wrong.Err;

    // Typed in lower case while the file is «Европа», so the finished program too must find a map
    // by name in any case.
    const AlignFolder::Run aligned = run({"--align", "европа"});
    EXPECT_EQ(aligned.Status, 0) << aligned.Out << aligned.Err;
    EXPECT_EQ(aligned.Err, "");  // no terminal: no progress line either
    EXPECT_NE(aligned.Out.find("(138, 93) → (140, 90)"), std::string::npos) << aligned.Out;
    // Named by the folder's real name, not by the handle the program holds it by.
    EXPECT_NE(aligned.Out.find(ToUtf8(folder.Root()) + "/Европа.txt"), std::string::npos) << aligned.Out;
    // The program must leave the same bytes as RunAlign does for these pieces when called
    // directly, the note after b included.
    EXPECT_EQ(ReadBytes(folder.MapPath("Европа")), CrLf(kHome));
}

}  // namespace
