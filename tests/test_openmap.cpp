// Opening a map: the balloon's texts, the tiles placed from the lines, the
// picture list, missing and broken pictures, a number beyond 64 bits, and a
// map file that stays locked.
#include "mapworld.h"

#include "windows/common/listselection.h"
#include "windows/editor/openingballoon.h"
#include "picture/picturepath.h"
#include "lib/messagebox.h"
#include "lib/textfields.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The fixture holds a MapWorld and a record of the balloon's texts. The watcher set in SetUp
// appends each text to that record, so a test can compare the whole sequence an opening produced,
// including the closing "".
class OpenMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 30 by 20 is the size the tile tests expect for a "river" line. Changing it here changes
        // their numbers too.
        world.Picture("river.bmp", 30, 20);
        world.Map("empty", {});
        OpeningBalloon::SetWatcher([this](const std::string& text) { balloon.push_back(text); });
    }
    // The watcher holds this fixture's pointer, and balloon, declared after world, is destroyed
    // before it. Taking the watcher off here keeps a text given while world closes from reaching a
    // vector that is gone.
    void TearDown() override { OpeningBalloon::SetWatcher({}); }

    // Starts on the empty map, then opens the named one, watching the balloon.
    void StartAndOpen(const std::string& name) {
        world.Start({"empty"});
        // Starting opens a map too. Clearing now leaves only the texts of the opening under test.
        balloon.clear();
        world.Open(name);
    }

    MapWorld world;
    std::vector<std::string> balloon;  // every text given; "" when it went
};

// A map of equal lines. Repeats are not merged: the tests expect as many rows in the picture list
// as there are lines.
TextList Lines(size_t count, const std::string& line) { return TextList(count, line); }

TEST_F(OpenMapTest, BalloonCountsLoadedPicturesThenGoes) {
    struct Case {
        size_t Lines;
        std::vector<const char*> Texts;
    };
    const std::vector<Case> cases = {
        {3, {"Загрузка...", "Загружено: 33%", "Загружено: 67%", "Загружено: 100%", ""}},
        {1, {"Загрузка...", "Загружено: 100%", ""}},
        {0, {"Загрузка...", ""}},
    };
    world.Start({"empty"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        // The same map name is rewritten and opened again within one run of the program, so each
        // pass also replaces the rows the pass before left in the list.
        world.Map("m", Lines(c.Lines, "river|0|0"));
        balloon.clear();
        world.Open("m");
        std::vector<std::string> expected;
        for (const char* text : c.Texts) expected.push_back(Text1251(text));
        EXPECT_EQ(balloon, expected);
        EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), int(c.Lines));
    }
}

// One line of eight is 12.5%, an exact half. Index 1 is the first percentage, since index 0 holds
// the loading text. Rounding to even would show 12% here.
TEST_F(OpenMapTest, EightLinesShowThirteenPercentFirst) {
    world.Map("m", Lines(8, "river"));
    StartAndOpen("m");
    ASSERT_GE(balloon.size(), 2u);
    EXPECT_EQ(balloon[1], Text1251("Загружено: 13%"));
}

// The lengths lie on both sides of the points where rounding changes the count. With 201 lines the
// first share is 0.4975 and shows 0%, with 199 it is 0.5025 and shows 1%. With 2001 lines many
// neighbouring lines share a percentage, and the text must then be given only once.
TEST_F(OpenMapTest, BalloonRedrawnAtMost101TimesWhateverTheLength) {
    world.Start({"empty"});
    for (size_t length : {7u, 99u, 101u, 199u, 201u, 1000u, 2001u}) {
        SCOPED_TRACE(length);
        world.Map("m", Lines(length, "river"));
        balloon.clear();
        world.Open("m");
        ASSERT_GE(balloon.size(), 3u);
        EXPECT_EQ(balloon.front(), Text1251("Загрузка..."));
        EXPECT_EQ(balloon.back(), "");
        EXPECT_EQ(balloon[balloon.size() - 2], Text1251("Загружено: 100%"));
        // Two entries are taken off, the loading text and the closing "". What is left can be at
        // most the whole numbers from 0 to 100, which makes 101.
        EXPECT_LE(balloon.size() - 2, 101u);  // texts after the first
        // Starts at 2 so that the first pair compared is two percentages, and stops before the
        // closing "".
        for (size_t i = 2; i + 1 < balloon.size(); ++i) EXPECT_NE(balloon[i], balloon[i - 1]);
    }
}

// 12.5 is held exactly in a double, so it is a true half and not a near one. 0.49 shows that
// values below a half go down to 0%.
TEST_F(OpenMapTest, PercentRoundsHalvesAwayFromZero) {
    EXPECT_EQ(PercentText(12.5), "13%");
    EXPECT_EQ(PercentText(33.333), "33%");
    EXPECT_EQ(PercentText(66.667), "67%");
    EXPECT_EQ(PercentText(100), "100%");
    EXPECT_EQ(PercentText(0.49), "0%");
}

// "nowhere" has no file behind it. It must open like an empty map and still become the map's path,
// but opening alone must not create the file.
TEST_F(OpenMapTest, EmptyOrMissingMapOpensEmpty) {
    for (const char* name : {"empty", "nowhere"}) {
        SCOPED_TRACE(name);
        StartAndOpen(name);
        EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 0);
        EXPECT_TRUE(ProgramEditor()->Tiles().empty());
        EXPECT_EQ(ProgramView()->TileCount(), 0);
        EXPECT_EQ(balloon, (std::vector<std::string>{Text1251("Загрузка..."), ""}));
        EXPECT_EQ(ProgramEditor()->Map().Path(), world.MapPath(name));
        EXPECT_FALSE(Exists(world.MapPath("nowhere")));
        // StartAndOpen starts the program on each pass, so this run has to end before the next
        // name.
        world.Stop();
    }
}

TEST_F(OpenMapTest, TilesPlacedFromTheirLines) {
    world.Picture("LAKE.BMP", 7, 9);
    struct Case {
        const char* Line;
        int Left, Top, Width, Height;
        const char* Hint;
    };
    // 4294967396 is 2^32 + 100, and only its low 32 bits count, giving 100. Characters that are
    // not digits are dropped, so "12a0" reads as 120. A minus counts only in front, so "-4-0"
    // reads as -40. A missing number is 0 and a field after the third is ignored. The hint keeps
    // the spelling of the line, not that of the file.
    const std::vector<Case> cases = {
        {"river|120|40", 120, 40, 30, 20, "river"},
        {"river", 0, 0, 30, 20, "river"},
        {"river|-30|10", -30, 10, 30, 20, "river"},
        {"river|4294967396|0", 100, 0, 30, 20, "river"},
        {"river|12a0|-4-0", 120, -40, 30, 20, "river"},
        {"River|5|7|9", 5, 7, 30, 20, "River"},   // found whatever the case
        {"lake|1|2", 1, 2, 7, 9, "lake"},
    };
    TextList lines;
    for (const Case& c : cases) lines.push_back(c.Line);
    world.Map("m", lines);
    StartAndOpen("m");
    // The loop below indexes the tiles by case number, so a wrong count has to stop the test here.
    ASSERT_EQ(ProgramEditor()->Tiles().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Line);
        const PictureTile* tile = world.Tile(i);
        EXPECT_EQ(tile->Left(), cases[i].Left);
        EXPECT_EQ(tile->Top(), cases[i].Top);
        EXPECT_EQ(tile->Width(), cases[i].Width);
        EXPECT_EQ(tile->Height(), cases[i].Height);
        EXPECT_EQ(tile->Hint(), cases[i].Hint);
        EXPECT_EQ(FromQString(ProgramEditor()->Controls().PictureList->item(int(i))->text()), cases[i].Hint);
    }
    // Opening reads odd numbers but does not tidy them: the map's lines stay as written, "12a0"
    // included.
    EXPECT_EQ(ProgramEditor()->Map().Lines(), lines);
}

// The scroll position stops at 0, so a tile at -30 keeps its place and stays partly out of view.
// Its coordinate is not shifted to make it reachable.
TEST_F(OpenMapTest, NothingLeftOfTheOriginCanBeScrolledIntoView) {
    world.Map("m", {"river|-30|10"});
    StartAndOpen("m");
    ProgramView()->ScrollTo(-100, -100);
    EXPECT_EQ(ProgramView()->HorzScrollPosition(), 0);
    EXPECT_EQ(world.Tile(0)->Left(), -30);
}

// The view keeps its scroll position between maps unless the opening resets it. A tile placed
// relative to a view still scrolled by 500 would come out 500 pixels off.
TEST_F(OpenMapTest, OpeningAfterScrollingPlacesFromTheOrigin) {
    world.Map("far", {"river|3000|2000"});
    world.Map("near", {"river|120|40"});
    StartAndOpen("far");
    ProgramView()->ScrollTo(500, 300);
    // The distant tile gives the view room to scroll. Without this check the test would also pass
    // if the view had never moved.
    ASSERT_EQ(ProgramView()->HorzScrollPosition(), 500);
    world.Open("near");
    EXPECT_EQ(ProgramView()->HorzScrollPosition(), 0);
    EXPECT_EQ(ProgramView()->VertScrollPosition(), 0);
    EXPECT_EQ(world.Tile(0)->Left(), 120);
    EXPECT_EQ(world.Tile(0)->Top(), 40);
}

TEST_F(OpenMapTest, NoSelectionAndNoHintsAfterOpening) {
    world.Map("m", {"river|0|0", "river|40|0"});
    StartAndOpen("m");
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    ASSERT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 1);
    // Hints and a selected row are set by hand, then the same map is opened again, so anything
    // carried over from the previous opening would show.
    for (PictureTile* tile : ProgramEditor()->Tiles()) tile->SetShowHint(true);
    world.Open("m");
    EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), -1);
    for (const PictureTile* tile : ProgramEditor()->Tiles()) EXPECT_FALSE(tile->ShowHint());
}

// Seven of the nine lines have no usable picture, each for a different reason. Every one gets its
// own box, a list row and a tile of width 0, and the opening goes on to the last line. Keeping
// these rows holds list, tiles and lines on the same indexes.
TEST_F(OpenMapTest, EachUnreadablePictureIsReportedAndKeepsItsLine) {
    world.RawPicture("text.bmp", "not a picture at all, only words");
    std::string truncated = ReadBytes(world.folder.Path() + "/img/river.bmp");
    // Half the bytes are left, so the file begins as a proper BMP but ends before its pixels do.
    world.RawPicture("short.bmp", truncated.substr(0, truncated.size() / 2));
    // The first 54 bytes are a BMP's two headers, 14 and 40 bytes, with no pixels behind them. The
    // width is a little-endian number at offset 18, which is why the 0x7F goes into byte 21.
    std::string huge = truncated.substr(0, 54);
    huge[18] = huge[19] = huge[20] = char(0xFF), huge[21] = 0x7F;  // width 2^31 - 1
    world.RawPicture("huge.bmp", huge);
    // A sound picture in the wrong format: the contents are PNG under a .bmp name, and it is
    // expected to be refused like the damaged ones.
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::blue);
    png.save(QString::fromStdString(ToUtf8(world.folder.Path() + "/img/png.bmp")), "PNG");
    const TextList lines = {"river|1|1", "gone|2|2", "text|3|3", "short", "huge", "png", ":/pictures/error.png",
                            "", "river|9|9"};
    world.Map("m", lines);
    world.Start({"empty"});
    MessageBoxes boxes;
    world.Open("m");
    const std::string prefix = Text1251("Нет файла изображения:") + "\n";  // the box's second line
    const std::string img = world.folder.Path() + "/img/";
    // The path beginning with a colon is reported as it stands, without the img folder or .bmp
    // added, and the empty line leaves nothing after the prefix.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{prefix + img + "gone.bmp", prefix + img + "text.bmp",
                                                     prefix + img + "short.bmp", prefix + img + "huge.bmp",
                                                     prefix + img + "png.bmp", prefix + ":/pictures/error.png",
                                                     prefix}));
    ASSERT_EQ(ProgramEditor()->Tiles().size(), lines.size());
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), int(lines.size()));
    // A picture that cannot be read is told in a box and is not an error that ends the opening,
    // unlike a number beyond 64 bits.
    EXPECT_TRUE(world.errors.empty());
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(world.Tile(i)->HasPicture()) << i;
        EXPECT_EQ(world.Tile(i)->Width(), 0);
    }
    EXPECT_EQ(world.Tile(8)->Width(), 30);
    EXPECT_EQ(world.Tile(8)->Left(), 9);
}

// The list is filled in batches: whenever a box shows, list, tiles and
// balloon have come exactly as far as the line it reports.
TEST_F(OpenMapTest, ListTilesAndBalloonInStepWhenABoxShowsMidMap) {
    // Missing pictures at 40 and 41 bring two boxes in a row, and the one at 163 comes after a
    // long run of readable lines. Indexes count from 0, so the boxes must find 41, 42 and 164
    // rows.
    TextList lines;
    for (int i = 0; i < 200; ++i) lines.push_back((i == 40 || i == 41 || i == 163 ? "gone" : "river") + std::string("|") +
                                                  std::to_string(i) + "|0");
    world.Map("m", lines);
    world.Start({"empty"});
    struct AtBox {
        int items;
        std::string lastItem;
        size_t tiles;
        std::string balloon;
    };
    std::vector<AtBox> seen;
    ModalWatch watch(
        [&](QWidget* modal) {
            // Counts the tiles up to the first null entry, so a place without a tile yet is not
            // taken for one.
            size_t tiles = 0;
            while (tiles < ProgramEditor()->Tiles().size() && ProgramEditor()->Tiles()[tiles]) ++tiles;
            const int items = ProgramEditor()->Controls().PictureList->count();
            seen.push_back({items, items ? FromQString(ProgramEditor()->Controls().PictureList->item(items - 1)->text()) : "", tiles,
                            balloon.empty() ? "" : balloon.back()});
            // The opening waits for the box, so it has to be answered here for the remaining lines
            // to be read.
            if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))) ok->click();
            else modal->close();
        },
        nullptr, 2);
    balloon.clear();
    world.Open("m");
    const auto percent = [](int p) { return Text1251("Загружено: ") + std::to_string(p) + "%"; };
    ASSERT_EQ(seen.size(), 3u);
    // The row of the failing line is already listed, but the balloon counts only the lines
    // finished before it. At index 40 that is 40 of 200, or 20%; at 41 it is 20.5, shown as 21%;
    // at 163 it is 81.5, shown as 82%.
    const std::pair<int, std::string> expected[] = {{41, percent(20)}, {42, percent(21)}, {164, percent(82)}};
    for (size_t b = 0; b < seen.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(seen[b].items, expected[b].first);
        EXPECT_EQ(seen[b].lastItem, "gone");
        EXPECT_EQ(seen[b].tiles, size_t(expected[b].first));
        EXPECT_EQ(seen[b].balloon, expected[b].second);
    }
    // Rows after the last box must arrive as well, though no further box asks for them.
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 200);
    EXPECT_EQ(FromQString(ProgramEditor()->Controls().PictureList->item(199)->text()), "river");
}

TEST_F(OpenMapTest, LeadingColonNamesNoFile) {
    EXPECT_EQ(PicturePath(":/pictures/error.png"), ":/pictures/error.png");
    EXPECT_FALSE(NamesPictureFile(":/pictures/error.png"));
    EXPECT_FALSE(NamesPictureFile(""));
    EXPECT_EQ(PicturePath(""), "");
    // While this folder stands it is the program's folder, so the expected path begins here and
    // not in the fixture's world.
    TempProgramFolder folder;
    EXPECT_EQ(PicturePath("river"), folder.Path() + "/img/river.bmp");
    EXPECT_TRUE(NamesPictureFile(PicturePath("river")));
}

// The number is above 2^63 - 1, about 9.2 * 10^18, so it is refused, whereas one beyond only 32
// bits wraps. The error ends the opening, and the third line gets neither row nor tile.
TEST_F(OpenMapTest, NumberBeyond64BitsEndsTheOpeningWithTheBalloonGone) {
    world.Map("m", {"river|1|1", "river|99999999999999999999|0", "river|3|3"});
    StartAndOpen("m");
    ASSERT_EQ(world.errors.size(), 1u);
    EXPECT_TRUE(world.errors[0].contains(QStringLiteral("99999999999999999999")));
    EXPECT_EQ(balloon.back(), "");
    // The line that failed is listed with its (empty) tile, as far as it got.
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 2);
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 2u);
    EXPECT_EQ(world.Tile(0)->Left(), 1);
    EXPECT_FALSE(world.Tile(1)->HasPicture());
}

// Every command that writes the map after an opening stopped at a bad number
// writes the lines it did not place back as they were, in their place.
TEST_F(OpenMapTest, ASaveAfterAnOpeningStoppedAtABadNumberKeepsEveryLine) {
    // The second line's last number is one below -2^63, the smallest 64-bit value. Its first
    // number is still good, and the third line is never reached.
    const TextList map = {"river|1|1", "lake|1|-9223372036854775809", "river|300|300"};
    struct Case {
        const char* name;
        std::function<void()> command;
        TextList stored;
    };
    const std::vector<Case> cases = {
        {"save the bad line's picture, moved", [] {
             // The tile took 1 from the line before the second number failed, so moving it by 5
             // stores 6, with 0 for the number that could not be read.
             ProgramEditor()->Controls().PictureList->setCurrentRow(1);
             ProgramEditor()->MoveSelectedTile(5, 0);
             ProgramEditor()->SaveCoordinates();
         }, {"river|1|1", "lake|6|0", "river|300|300"}},
        {"save another picture", [] {
             // Only the moved picture's line is written anew. The bad line, whose tile did not
             // move, goes back with its digits unchanged.
             ProgramEditor()->Controls().PictureList->setCurrentRow(0);
             ProgramEditor()->MoveSelectedTile(7, 0);
             ProgramEditor()->SaveCoordinates();
         }, {"river|8|1", "lake|1|-9223372036854775809", "river|300|300"}},
        {"add a picture", [] {
             // The handler has to be in place before AddPictureToMap, which shows the dialog it
             // answers. The new line goes after the line that was never placed.
             OnNextModal([](QWidget* dialog) {
                 dialog->findChild<QLineEdit*>()->setText(QStringLiteral("river|5|5"));
                 for (auto* button : dialog->findChildren<QPushButton*>())
                     if (button->text() == "OK") button->click();
             });
             ProgramEditor()->AddPictureToMap();
         }, {"river|1|1", "lake|1|-9223372036854775809", "river|300|300", "river|5|5"}},
        {"delete the first picture", [] {
             ProgramEditor()->Controls().PictureList->setCurrentRow(0);
             ProgramEditor()->DeleteSelectedPicture();
         }, {"lake|1|-9223372036854775809", "river|300|300"}},
    };
    world.Start({"empty"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command before has changed the file, so each case writes the three lines again.
        world.Map("m", map);
        world.errors.clear();
        world.Open("m");
        ASSERT_EQ(world.errors.size(), 1u);
        ASSERT_EQ(ProgramEditor()->Controls().PictureList->count(), 2);
        std::vector<std::string> told;  // only the question may come
        // Every box is answered with 1, which lets the deletion go ahead. Texts of any kind but 3
        // are kept, so that a complaint about saving fails the case.
        SetMessageBoxSink([&](const std::string&, const std::string& text, uint8_t kind) {
            if (kind != 3) told.push_back(text);
            return uint8_t(1);
        });
        c.command();
        // The sink refers to the local vector and has to go before the vector does.
        SetMessageBoxSink({});
        EXPECT_TRUE(told.empty());
        TextList stored;
        ASSERT_TRUE(LoadTextList(stored, world.MapPath("m")));
        EXPECT_EQ(stored, c.stored);
        // Before the command there were two rows for three lines. Afterwards rows, tiles and lines
        // must agree in number again, because they are matched by index.
        EXPECT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), ProgramEditor()->Map().Lines().size());
        EXPECT_EQ(ProgramEditor()->Tiles().size(), ProgramEditor()->Map().Lines().size());
    }
}

TEST_F(OpenMapTest, LockedMapOpensNothingAndIsNotWritten) {
    world.Map("first", {"river|1|1", "river|2|2"});
    world.Map("locked", {"river|5|5"});
    StartAndOpen("first");
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 2u);
    QProcess holder;
    holder.start(QString::fromStdString(HelperProcessPath()),
                 {QStringLiteral("hold"), QString::fromStdString(ToUtf8(world.MapPath("locked"))), QStringLiteral("6")});
    // The helper's first output is taken as the sign that it holds the file. Opening before that
    // would be a race.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    MessageBoxes boxes;
    world.Open("locked");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(world.MapPath("locked")), std::string::npos);
    // The two tiles of the first map must not stay on screen under the locked map's name.
    EXPECT_TRUE(ProgramEditor()->Map().Lines().empty());
    EXPECT_TRUE(ProgramEditor()->Tiles().empty());
    EXPECT_EQ(ProgramView()->TileCount(), 0);
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 0);
    EXPECT_TRUE(ProgramEditor()->Map().File().Unreadable());
    // Editing now would write the previous map's lines under this path.
    ProgramEditor()->MoveField(10, 10);
    // While the map counts as unreadable, a save is turned down instead of writing over contents
    // that were never read.
    EXPECT_EQ(ProgramEditor()->SaveMapOrSay(), MapEditor::MapSave::NotSaved);
    // Killing only asks for the end. The wait makes sure the process is gone before the file is
    // read and opened again.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(ReadBytes(world.MapPath("locked")), "river|5|5\r\n");
    // The unreadable mark belongs to one opening: a later one that succeeds clears it.
    world.Open("locked");
    EXPECT_FALSE(ProgramEditor()->Map().File().Unreadable());
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(world.Tile(0)->Left(), 5);
}

}  // namespace
