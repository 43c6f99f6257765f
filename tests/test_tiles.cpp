// The map as a tile pyramid: each level put back together from its tiles
// and compared with the one-picture export of the same map (the level at
// 100 % pixel for pixel, the levels below within ±1 of each channel), on
// small maps made here: negative places, overlaps with later lines on top,
// odd sizes, one picture, a missing picture; JPEG laid over white; the
// folder complete or not at all, never over a folder that is not ours; the
// command line.
#include "export/exportarguments.h"
#include "export/tilefolder.h"
#include "export/tilelevels.h"
#include "tilesfixture.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tilestest;

// ---- Pixels: every level against the export -----------------------------

struct Picture {
    // The name a map line uses before its first bar, so "a" here is what "a|-150|-70" places.
    std::string Name;
    QImage Image;
};

// One map and what its pyramid must come to. Pictures are put into a fresh folder, Lines become
// the map file, and the remaining fields are compared with the run.
struct PyramidCase {
    const char* Name;
    std::vector<Picture> Pictures;
    // Each line is name|left|top, and later lines lie on top. The same name may stand in two
    // lines, which places one picture twice.
    std::vector<std::string> Lines;
    // 0 when every line could be drawn, 1 when the pyramid was made although a picture was
    // missing; the folder tests below expect 2 where no pyramid is written.
    int Status;
    // The number of halvings until the longer side fits one tile of 256 pixels: 710 goes to 355
    // and then 178, so 2; 257 needs one halving and 256 none.
    int TopLevel;
    std::vector<std::string> Complaints;  // parts of standard error
};

// GoogleTest finds this overload by the argument's namespace and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PyramidCase& c, std::ostream* out) { *out << c.Name; }

// The sizes sit around the tile edge on purpose: 256 x 256 must stay one tile at one level, while
// a single pixel more, 257 x 100, must give a second level.
const std::vector<PyramidCase> kPyramids = {
    // 710 x 420: three levels; the second a's place is over b and c.
    {"NegativePlacesAndOverlaps",
     {{"a", Pattern(300, 200, 1)}, {"b", Pattern(257, 131, 2)}, {"c", Pattern(90, 333, 3)}},
     {"a|-150|-70", "b|100|20", "c|-40|-5", "a|260|150"},
     0,
     2,
     {}},
    // 517 x 259 with a hole: odd at every level, edge pixels of one and of two.
    {"OddSize", {{"a", Pattern(301, 259, 4)}, {"b", Pattern(217, 97, 5)}}, {"a|0|0", "b|300|100"}, 0, 2, {}},
    {"OnePicture", {{"a", Pattern(257, 100, 6)}}, {"a|5|7"}, 0, 1, {}},
    {"OneTileOnly", {{"a", Pattern(256, 256, 7)}}, {"a|-1|-1"}, 0, 0, {}},
    {"MissingPicture",
     {{"a", Pattern(200, 300, 8)}, {"b", Pattern(150, 100, 9)}},
     {"a|0|0", "gone|10|10", "b|120|250"},
     1,
     1,
     {"строка 2: нет файла изображения: ", "gone.bmp"}},
};

class Pyramid : public testing::TestWithParam<PyramidCase> {};

// Makes the tiles and the one-picture export from the same map file, then walks from the full-size
// level down to level 0. The two results check each other, so a change that affects both drawings
// alike would not show here.
TEST_P(Pyramid, EveryLevelIsTheExportAtItsZoom) {
    const PyramidCase& c = GetParam();
    TilesFolder folder;
    for (const Picture& picture : c.Pictures) folder.AddPicture(picture.Name, picture.Image);
    folder.AddMap("карта", c.Lines);
    const std::string out = folder.Root() + "/плитки";
    const TilesRun run = folder.Tiles("карта", out);
    // Stops here when the status differs, since the comparisons below need a pyramid on disk; the
    // program's own messages are printed with the failure.
    ASSERT_EQ(run.Status, c.Status) << run.Err;
    for (const std::string& complaint : c.Complaints) EXPECT_NE(run.Err.find(complaint), std::string::npos) << run.Err;

    const QImage whole = folder.Export("карта", 100);
    ASSERT_FALSE(whole.isNull());
    // The levels are worked out from the size of the export, not from the tiles, so a pyramid made
    // for a different extent of the map fails below.
    const TileLevels levels(whole.width(), whole.height());
    ASSERT_EQ(levels.Top(), c.TopLevel);
    // Levels are folders named by number from 0 up, so a folder one above the expected top would
    // mean a level larger than the map itself.
    EXPECT_FALSE(QDir(QString::fromStdString(out + "/" + std::to_string(c.TopLevel + 1))).exists());
    for (int z = levels.Top(); z >= 0; --z) {
        SCOPED_TRACE("level " + std::to_string(z));
        // Level z shows the map at 1 / 2^halvings: with a top of 2, level 2 is at 100 %, level 1
        // at 50 % and level 0 at 25 %.
        const int halvings = levels.Top() - z;
        const QImage level = Level(out, z, int(levels.Width(z)), int(levels.Height(z)), "png", 0);
        ASSERT_FALSE(level.isNull());
        // 100 >> 3 would give 12 where the level is really at 12.5 %, so the two pictures would
        // differ in size. Such a level is still put together and checked for being there; the next
        // test compares one by its pixels.
        if (halvings > 2) continue;  // the export's zoom is a whole percentage
        const QImage expected = folder.Export("карта", 100 >> halvings);
        EXPECT_EQ(Differing(level, expected, halvings == 0 ? 0 : 1, "level " + std::to_string(z)), 0);
    }
    // Level 0 has to be exactly one tile, at column 0 and row 0; the line after this one makes
    // sure that no second column was written. Tile paths are level/column/row.
    EXPECT_EQ(QFileInfo(QString::fromStdString(out + "/0/0/0.png")).exists(), true);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/0/1/0.png")));
}

// The last argument turns each case's Name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tiles, Pyramid, testing::ValuesIn(kPyramids),
                         [](const testing::TestParamInfo<PyramidCase>& info) { return std::string(info.param.Name); });

// Deeper than any whole percentage: level 0 of a map halved four times, as
// the plain area mean of the map's pixels it stands for.
TEST(Tiles, DeepLevelsAreTheAreaMeanOfTheMap) {
    TilesFolder folder;
    folder.AddPicture("a", Pattern(1100, 70, 1));
    folder.AddPicture("b", Pattern(333, 900, 2));
    // The second picture reaches from 700 to 1033 across and from 30 to 930 down, so the map is
    // 1100 x 930 with large uncovered parts, which the mean must treat apart from the covered
    // ones.
    folder.AddMap("m", {"a|0|0", "b|700|30"});
    ASSERT_EQ(folder.Tiles("m", folder.Root() + "/t").Status, 0);
    const QImage whole = folder.Export("m", 100);
    const TileLevels levels(whole.width(), whole.height());
    // 1100 halves to 550, 275 and 138, three steps, so one pixel of level 0 stands for a block of
    // 8 x 8 map pixels. The factor 8 in the loops below depends on this.
    ASSERT_EQ(levels.Top(), 3);
    const QImage level = Level(folder.Root() + "/t", 0, int(levels.Width(0)), int(levels.Height(0)), "png", 0);
    // This format keeps colour and alpha apart. A premultiplied one would round the colours of
    // half-covered pixels when they are stored.
    QImage expected(level.size(), QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            int area = 0, covered = 0, r = 0, g = 0, b = 0;
            // The block is cut off at the map's edge, and the mean is taken over what is left.
            // With 1100 pixels across, the block of x = 137 starts at 1096 and is only four
            // columns wide.
            for (int sy = y * 8; sy < std::min(y * 8 + 8, whole.height()); ++sy)
                for (int sx = x * 8; sx < std::min(x * 8 + 8, whole.width()); ++sx) {
                    ++area;
                    const QRgb p = whole.pixel(sx, sy);
                    // A see-through pixel counts in the area but not in the colour, so it makes
                    // the result more transparent without darkening it.
                    if (qAlpha(p) == 0) continue;
                    ++covered, r += qRed(p), g += qGreen(p), b += qBlue(p);
                }
            // Whole-number division rounded to nearest, halves upwards: a sum of 7 over 2 gives
            // (14 + 2) / 4 = 4. The count must not be zero.
            const auto mean = [](int sum, int count) { return (2 * sum + count) / (2 * count); };
            // A block without a covered pixel becomes fully see-through, which also keeps mean
            // from dividing by zero. Otherwise alpha is the covered share: 32 of 64 pixels give
            // 8160 / 64 = 127.5, rounded to 128.
            expected.setPixel(x, y, covered == 0 ? 0u
                                                 : qRgba(mean(r, covered), mean(g, covered), mean(b, covered),
                                                         mean(255 * covered, area)));
        }
    // The tolerance of 1 leaves room for rounding on the way that differs from this single
    // division.
    EXPECT_EQ(Differing(level, expected, 1, "level 0"), 0);
}

// JPEG has no see-through: uncovered pixels and the padding are white.
TEST(Tiles, JpegTilesLieOverWhite) {
    TilesFolder folder;
    folder.AddPicture("red", Plain(300, 200, qRgb(200, 30, 40)));
    folder.AddPicture("blue", Plain(100, 100, qRgb(20, 60, 210)));
    // The two pictures touch nowhere, which leaves uncovered map between them. Together they span
    // 500 x 350, so the top level is 1 and has two columns and two rows of tiles.
    folder.AddMap("m", {"red|0|0", "blue|400|250"});
    const std::string out = folder.Root() + "/t";
    ASSERT_EQ(folder.Tiles("m", out, TileFormat::Jpeg, 90).Status, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/1/0/0.png")));
    const QImage top = Level(out, 1, 500, 350, "jpg", qRgb(255, 255, 255), 24);
    ASSERT_FALSE(top.isNull());
    // JPEG changes colours slightly even in flat areas, so each channel may be off by up to 4.
    const auto near = [](QRgb got, QRgb want) {
        return std::abs(qRed(got) - qRed(want)) <= 4 && std::abs(qGreen(got) - qGreen(want)) <= 4 &&
               std::abs(qBlue(got) - qBlue(want)) <= 4;
    };
    // The three places lie well away from edges, where JPEG blurs: the centre of red, the centre
    // of blue, and a spot 50 pixels to the right of red that no picture covers.
    EXPECT_TRUE(near(top.pixel(150, 100), qRgb(200, 30, 40))) << std::hex << top.pixel(150, 100);
    EXPECT_TRUE(near(top.pixel(450, 300), qRgb(20, 60, 210))) << std::hex << top.pixel(450, 300);
    EXPECT_TRUE(near(top.pixel(350, 100), qRgb(255, 255, 255))) << std::hex << top.pixel(350, 100);
    // This tile starts at 256, 256 while the map ends at 500, 350, so the map fills only 244 x 94
    // of it. The tile must still be 256 x 256, and pixel 250, 250 lies in the padding.
    const QImage corner = QImage(QString::fromStdString(out + "/1/1/1.jpg"));
    ASSERT_EQ(corner.size(), QSize(256, 256));
    EXPECT_TRUE(near(corner.pixel(250, 250), qRgb(255, 255, 255))) << std::hex << corner.pixel(250, 250);
}

// The progress line, on a terminal only, ends at 100 % on a line of its own.
TEST(Tiles, TellsProgressOnATerminalOnly) {
    TilesFolder folder;
    folder.AddPicture("a", Pattern(100, 1000, 1));
    folder.AddMap("m", {"a|0|0"});
    const TilesRun quiet = folder.Tiles("m", folder.Root() + "/q");
    EXPECT_EQ(quiet.Err, "");
    // The last argument makes the run believe it writes to a terminal; the run before leaves it
    // out and must keep standard error empty.
    const TilesRun shown = folder.Tiles("m", folder.Root() + "/t", TileFormat::Png, 85, true);
    EXPECT_EQ(shown.Status, 0);
    EXPECT_NE(shown.Err.find("\rПлитки: 25%"), std::string::npos) << shown.Err;
    const std::string end = "\rПлитки: 100%\n";
    // Compares only the tail of the output. The std::min keeps the start of substr from wrapping
    // below zero when less was printed than the expected ending.
    EXPECT_EQ(shown.Err.substr(shown.Err.size() - std::min(shown.Err.size(), end.size())), end);
}

// ---- The folder ------------------------------------------------------------

TEST(TilesFolder, HoldsThePageLeafletAndTheMark) {
    TilesFolder folder;
    folder.AddPicture("a", Pattern(600, 300, 1));
    // The name holds &, < and > so that the page's title shows whether they are escaped; the place
    // -100, 50 must turn up in the page as the map's left and top.
    folder.AddMap("Европа & <Азия>", {"a|-100|50"});
    const std::string out = folder.Root() + "/t";
    ASSERT_EQ(folder.Tiles("Европа & <Азия>", out).Status, 0);
    const std::string page = ReadBytes(FromUtf8(out + "/index.html"));
    EXPECT_NE(page.find("<title>Европа &amp; &lt;Азия&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("width: 600, height: 300, left: -100, top: 50"), std::string::npos) << page;
    // 600 halves to 300 and then 150, hence a top level of 2.
    EXPECT_NE(page.find("level: 2"), std::string::npos);
    // The page has to ask for tiles in the order in which the folders are nested, level, column,
    // row, and take the extension from the pyramid's own data.
    EXPECT_NE(page.find("\"{z}/{x}/{y}.\" + pyramid.extension"), std::string::npos);
    EXPECT_GT(ReadBytes(FromUtf8(out + "/leaflet/leaflet.js")).size(), 10000u);
    EXPECT_FALSE(ReadBytes(FromUtf8(out + "/leaflet/leaflet.css")).empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(out + "/leaflet/images/layers.png")));
    // rfind from position 0 gives 0 only if the file begins with the line, so this is a test for a
    // prefix.
    EXPECT_EQ(ReadBytes(FromUtf8(out + "/" + kTilesMark)).rfind(kTilesMarkFirstLine, 0), 0u);
}

// Nothing beside the folder but what was there: no half-made folder left.
void ExpectNothingLeftBeside(const TilesFolder& folder, const QStringList& before) {
    // Compares the complete lists, so an entry that vanished fails just as a leftover one does.
    EXPECT_EQ(folder.Entries(), before);
}

struct FolderCase {
    const char* Name;
    std::function<std::string(TilesFolder&)> Make;  // what stands there first; gives the folder
    int Status;
    const char* Why;  // part of standard error
};

TEST(TilesFolder, IsReplacedOnlyWhenEmptyOrOurs) {
    // Each case runs in a TilesFolder of its own, so what one leaves behind cannot reach the next.
    const FolderCase cases[] = {
        {"NewFolder", [](TilesFolder& f) { return f.Root() + "/t"; }, 0, ""},
        {"EmptyFolder",
         [](TilesFolder& f) {
             QDir().mkdir(QString::fromStdString(f.Root() + "/t"));
             return f.Root() + "/t";
         },
         0, ""},
        {"OursFromBefore",
         [](TilesFolder& f) {
             // At 1000 x 30 this older map has a top level of 2, while the new one, 300 x 100,
             // stops at 1. A leftover folder 2 would therefore show that the old pyramid was not
             // cleared away.
             f.AddPicture("old", Pattern(1000, 30, 9));
             f.AddMap("old", {"old|0|0"});
             EXPECT_EQ(f.Tiles("old", f.Root() + "/t").Status, 0);
             return f.Root() + "/t";
         },
         0, ""},
        {"NotOurs",
         [](TilesFolder& f) {
             QDir().mkdir(QString::fromStdString(f.Root() + "/t"));
             WriteBytes(FromUtf8(f.Root() + "/t/notes.txt"), "mine");
             return f.Root() + "/t";
         },
         2, "сделана не этой программой"},
        {"OursWithAPersonsFile",
         [](TilesFolder& f) {
             // Relies on the loop having added map m before it calls Make. The stray file then
             // goes inside a level folder, so a look at the top of the folder alone would miss it.
             EXPECT_EQ(f.Tiles("m", f.Root() + "/t").Status, 0);
             WriteBytes(FromUtf8(f.Root() + "/t/0/notes.txt"), "mine");
             return f.Root() + "/t";
         },
         2, "«0/notes.txt»"},
        {"FileInItsPlace",
         [](TilesFolder& f) {
             WriteBytes(FromUtf8(f.Root() + "/t"), "mine");
             return f.Root() + "/t";
         },
         2, "на этом месте файл"},
        {"NoSuchParent", [](TilesFolder& f) { return f.Root() + "/no/t"; }, 2, "нет такой папки"},
        {"ReadOnlyParent",
         [](TilesFolder& f) {
             // Root may write anywhere: a file where the parent should be stops it too.
             if (geteuid() == 0) {
                 WriteBytes(FromUtf8(f.Root() + "/ro"), "");
                 return f.Root() + "/ro/t";
             }
             QDir().mkdir(QString::fromStdString(f.Root() + "/ro"));
             // Without write permission nothing can be created inside ro, so the run must fail at
             // making its folder.
             chmod((f.Root() + "/ro").c_str(), 0555);
             return f.Root() + "/ro/t";
         },
         2, "не удалось записать папку"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TilesFolder folder;
        folder.AddPicture("a", Pattern(300, 100, 1));
        folder.AddMap("m", {"a|0|0"});
        const std::string out = c.Make(folder);
        // Taken after Make, so that what Make put there counts as having been there before the
        // run.
        const QStringList before = folder.Entries();
        const std::string mark = ReadBytes(FromUtf8(out + "/" + kTilesMark));
        const TilesRun run = folder.Tiles("m", out);
        // Gives ro its write permission back before the checks. In the cases without a ro the call
        // fails and changes nothing.
        chmod((folder.Root() + "/ro").c_str(), 0755);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
        QStringList after = before;
        // Only a successful run may add an entry, and only t itself. The list is sorted again
        // because the comparison depends on order.
        if (c.Status == 0 && !after.contains("t")) after.push_back("t"), after.sort();
        ExpectNothingLeftBeside(folder, after);
        if (c.Status == 0) {
            // The new pyramid whole, the old one's levels gone.
            EXPECT_EQ(Differing(Level(out, 1, 300, 100, "png", 0), folder.Export("m", 100), 0, c.Name), 0);
            EXPECT_FALSE(QDir(QString::fromStdString(out + "/2")).exists());
            EXPECT_NE(ReadBytes(FromUtf8(out + "/" + kTilesMark)).find("size: 300 x 100"), std::string::npos);
        } else if (QFileInfo(QString::fromStdString(out)).isDir()) {
            // What was there stays as it was.
            EXPECT_EQ(ReadBytes(FromUtf8(out + "/" + kTilesMark)), mark);
        }
    }
}

TEST(TilesFolder, APersonsFilesStay) {
    TilesFolder folder;
    folder.AddPicture("a", Pattern(300, 100, 1));
    folder.AddMap("m", {"a|0|0"});
    const std::string out = folder.Root() + "/t";
    QDir().mkdir(QString::fromStdString(out));
    WriteBytes(FromUtf8(out + "/notes.txt"), "mine");
    EXPECT_EQ(folder.Tiles("m", out).Status, 2);
    EXPECT_EQ(ReadBytes(FromUtf8(out + "/notes.txt")), "mine");
    // Hidden entries are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(QString::fromStdString(out)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"notes.txt"}));
}

TEST(TilesFolder, NothingToDrawWritesNothing) {
    TilesFolder folder;
    // The only line names a picture that is not there. Unlike the case MissingPicture, which ends
    // with 1, nothing remains to draw, so the run must end with 2 and make no folder.
    folder.AddMap("m", {"gone|0|0"});
    const QStringList before = folder.Entries();
    const TilesRun run = folder.Tiles("m", folder.Root() + "/t");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("нет ни одной картинки"), std::string::npos) << run.Err;
    EXPECT_EQ(folder.Entries(), before);
    EXPECT_EQ(folder.Tiles("nosuchmap", folder.Root() + "/t").Status, 2);
    EXPECT_EQ(folder.Entries(), before);
}

// ---- The command line ------------------------------------------------------

TEST(TilesCommandLine, IsReadAsTyped) {
    using Kind = CommandLine::Kind;
    struct Typed {
        std::vector<std::string> Arguments;
        Kind What;
        TileFormat Format;
        int Quality;
        std::string Error;  // part of it
    };
    // Options may stand before or after the two names, and as two words or joined by =. Left out,
    // the format is PNG and the quality 85. Quality is accepted only together with JPEG; 100 is
    // still taken, 0 and 101 are refused.
    const Typed typed[] = {
        {{"--tiles", "Мир", "out"}, Kind::Tiles, TileFormat::Png, 85, ""},
        {{"--tiles", "Мир", "out", "--format", "jpeg"}, Kind::Tiles, TileFormat::Jpeg, 85, ""},
        {{"--tiles", "--format=jpg", "--quality=60", "Мир", "out"}, Kind::Tiles, TileFormat::Jpeg, 60, ""},
        {{"--tiles", "Мир", "out", "--quality", "100", "--format", "jpeg"}, Kind::Tiles, TileFormat::Jpeg, 100, ""},
        {{"--tiles", "Мир", "out", "--format", "png"}, Kind::Tiles, TileFormat::Png, 85, ""},
        {{"--tiles", "Мир", "out", "--quality", "60"}, Kind::Wrong, TileFormat::Png, 85, "--format jpeg"},
        {{"--tiles", "Мир", "out", "--format", "gif"}, Kind::Wrong, TileFormat::Png, 85, "«gif»"},
        {{"--tiles", "Мир", "out", "--format"}, Kind::Wrong, TileFormat::Png, 85, "после --format"},
        {{"--tiles", "Мир", "out", "--format", "jpeg", "--quality", "0"}, Kind::Wrong, TileFormat::Png, 85, "«0»"},
        {{"--tiles", "Мир", "out", "--format", "jpeg", "--quality", "101"}, Kind::Wrong, TileFormat::Png, 85, "«101»"},
        {{"--tiles", "Мир"}, Kind::Wrong, TileFormat::Png, 85, "нужны карта и папка"},
        {{"--tiles", "Мир", "out", "more"}, Kind::Wrong, TileFormat::Png, 85, "лишний параметр more"},
        {{"--tiles", "Мир", "out", "--zoom", "50"}, Kind::Wrong, TileFormat::Png, 85, "неизвестный параметр --zoom"},
        {{"Мир", "--tiles", "out"}, Kind::Wrong, TileFormat::Png, 85, "--tiles пишется первым"},
        {{"-platform", "offscreen", "--tiles", "Мир", "out"}, Kind::Wrong, TileFormat::Png, 85, "--tiles пишется первым"},
    };
    for (const Typed& t : typed) {
        // The rows have no names, so the typed words themselves mark a failure.
        std::string joined;
        for (const std::string& a : t.Arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = ReadCommandLine(t.Arguments);
        ASSERT_EQ(line.What, t.What) << line.Error;
        // For a refused line only the message counts; the format and quality in its row are
        // fillers that are not compared.
        if (t.What == Kind::Wrong) {
            EXPECT_NE(line.Error.find(t.Error), std::string::npos) << line.Error;
            continue;
        }
        EXPECT_EQ(line.Tiles.Map, "Мир");
        EXPECT_EQ(line.Tiles.Folder, "out");
        EXPECT_EQ(line.Tiles.Format, t.Format);
        EXPECT_EQ(line.Tiles.Quality, t.Quality);
    }
    // Ties the usage text to the options read above, so a changed option has to be changed there
    // too.
    EXPECT_NE(UsageText().find("zemlevid --tiles КАРТА ПАПКА [--format png|jpeg] [--quality КАЧЕСТВО]"), std::string::npos);
}

}  // namespace
