// Moving the selected picture and the whole field, and saving a picture's
// coordinates back into its line.
#include "mapworld.h"

#include "windows/common/listselection.h"
#include "lib/textfields.h"
#include "platform/radiogroup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks what moving does to the tiles on screen and to the map file, on a fresh three-picture map
// for each test. A test picks a mode, selects a row if a picture is to move, then clicks step
// buttons or calls the editor's move methods. It reads the result from the tiles, the field offset
// and the line read back after saving. Picture moves must reach the file, while field moves and
// scrolling shift only what is shown.
class MovingTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("river.bmp", 30, 20);
        world.Picture("lake.bmp", 10, 10);
        // Two lines name the same picture, so tests tell tiles apart by index, which is also the
        // line's place in the file and its row in the list.
        world.Map("m", {"river|120|40", "lake|5000|3000", "river|-7|8"});
        world.Start({"m"});
    }
    std::string Save(int i) { return world.SaveAndReadLine(i, "m"); }
    // With 0 the step buttons move the selected picture, with 1 the whole field.
    void Mode(int index) { ProgramEditor()->Controls().MoveWhat->SetItemIndex(index); }

    MapWorld world;
};

TEST_F(MovingTest, StepButtonsMoveTheSelectedPictureByTheirDeltas) {
    struct Step {
        int Dx, Dy;
    };
    // The index is the button's: 0 to 3 go up and 4 to 7 left, from 1000 down to 1; 8 to 11 go
    // right and 12 to 15 down, from 1 up to 1000. The other tests pick their buttons by these
    // indices.
    const Step steps[16] = {{0, -1000}, {0, -100}, {0, -10}, {0, -1},  {-1000, 0}, {-100, 0}, {-10, 0}, {-1, 0},
                            {1, 0},     {10, 0},   {100, 0}, {1000, 0}, {0, 1},     {0, 10},   {0, 100}, {0, 1000}};
    Mode(0);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    PictureTile* tile = world.Tile(0);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i + 3);
        // Read afresh on each pass, because the steps add up on the same tile.
        const int left = tile->Left(), top = tile->Top();
        ProgramEditor()->Controls().StepButtons[size_t(i)]->click();
        EXPECT_EQ(tile->Left(), left + steps[i].Dx);
        EXPECT_EQ(tile->Top(), top + steps[i].Dy);
        EXPECT_EQ(world.Tile(1)->Left(), 5000);  // the others stay
    }
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(0, 0));
}

TEST_F(MovingTest, MovedPictureIsSavedWithItsNewCoordinates) {
    Mode(0);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().StepButtons[9]->click();   // right 10
    ProgramEditor()->Controls().StepButtons[14]->click();  // down 100
    EXPECT_EQ(Save(0), "river|130|140");
    // Only that line changed, the rest as read.
    TextList lines;
    LoadTextList(lines, world.MapPath("m"));
    EXPECT_EQ(lines, (TextList{"river|130|140", "lake|5000|3000", "river|-7|8"}));
}

TEST_F(MovingTest, PictureLeftOfTheOriginIsSavedNegative) {
    Mode(0);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->MoveSelectedTile(-1000, -100);
    const std::string line = Save(0);
    EXPECT_EQ(line, "river|-880|-60");
    // Fields count from 1, so 2 is the x coordinate: 120 - 1000 = -880.
    EXPECT_EQ(ParseNumber(ExtractField(line, 2, '|')), -880);
    EXPECT_EQ(Save(2), "river|-7|8");
}

TEST_F(MovingTest, FieldStepsChangeNothingSaved) {
    // Some sequences leave the field displaced: 0, 4, 8, 12 add up to (-999, -999), which must not
    // leak into the saved lines.
    const std::vector<std::vector<int>> sequences = {{11}, {3, 7}, {0, 4, 8, 12}, {15, 15, 6, 9, 1}};
    Mode(1);
    for (const auto& sequence : sequences) {
        for (int step : sequence) ProgramEditor()->Controls().StepButtons[size_t(step)]->click();
        EXPECT_EQ(Save(0), "river|120|40");
        EXPECT_EQ(Save(1), "lake|5000|3000");
    }
}

TEST_F(MovingTest, FieldThereAndBackRestoresEveryTile) {
    Mode(1);
    std::vector<QPoint> before;
    for (const PictureTile* tile : ProgramEditor()->Tiles()) before.push_back({tile->Left(), tile->Top()});
    ProgramEditor()->Controls().StepButtons[11]->click();  // right 1000
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(1000, 0));
    EXPECT_EQ(world.Tile(0)->Left(), before[0].x() + 1000);
    ProgramEditor()->Controls().StepButtons[4]->click();  // left 1000
    ProgramEditor()->Controls().StepButtons[15]->click();  // down 1000
    ProgramEditor()->Controls().StepButtons[0]->click();  // up 1000
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(0, 0));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(QPoint(world.Tile(i)->Left(), world.Tile(i)->Top()), before[i]);
}

TEST_F(MovingTest, ScrollingBetweenMovesChangesNothingSaved) {
    Mode(0);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramView()->ScrollTo(300, 200);
    ASSERT_EQ(ProgramView()->HorzScrollPosition(), 300);
    // Tile positions are relative to the scrolled view, not to the map.
    EXPECT_EQ(world.Tile(0)->Left(), 120 - 300);
    ProgramEditor()->MoveSelectedTile(10, 0);
    ProgramView()->ScrollTo(1000, 50);
    Mode(1);
    ProgramEditor()->MoveField(-5, 7);
    ProgramView()->ScrollTo(0, 900);
    Mode(0);
    ProgramEditor()->MoveSelectedTile(0, 100);
    ProgramView()->ScrollTo(40, 40);
    // The tile now stands at 130 - 5 - 40 = 85 from the left. Saving has to take out both scroll
    // and field offset to get back to 130, the original 120 plus the picture's own step of 10.
    EXPECT_EQ(Save(0), "river|130|140");
    EXPECT_EQ(Save(1), "lake|5000|3000");
}

TEST_F(MovingTest, APictureAddedWithItsPositionIsSavedAtItsNewPosition) {
    // A picture added since the opening lists its whole text; saving stores
    // its name and the new position, which the next opening reads back, and
    // the item shows the line saved.
    const std::string text = "lake|1|2|extra";
    // Set up before AddPictureToMap, which opens the dialog this handler fills in and confirms.
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>()->setText(ToQString(text));
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK") button->click();
    });
    ProgramEditor()->AddPictureToMap();
    ProgramEditor()->Controls().PictureList->setCurrentRow(3);
    ProgramEditor()->MoveSelectedTile(10, 20);
    // 1 + 10 and 2 + 20; the fourth field of the typed text is dropped.
    EXPECT_EQ(Save(3), "lake|11|22");
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->item(3)->text(), QStringLiteral("lake|11|22"));
    world.Open("m");
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 4u);
    EXPECT_EQ(QPoint(world.Tile(3)->Left(), world.Tile(3)->Top()), QPoint(11, 22));
}

TEST_F(MovingTest, NoSelectionNoMoveNoSave) {
    const std::string before = ReadBytes(world.MapPath("m"));
    Mode(0);
    ProgramEditor()->Controls().PictureList->clearSelection();
    ASSERT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), -1);
    ProgramEditor()->Controls().StepButtons[11]->click();
    // Button 11 would have taken the tile to 1120.
    EXPECT_EQ(world.Tile(0)->Left(), 120);
    ProgramEditor()->Controls().SaveCoordinates->click();
    EXPECT_EQ(ReadBytes(world.MapPath("m")), before);
}

TEST_F(MovingTest, EmptyMapFieldStepsStillCount) {
    world.Map("empty", {});
    world.Open("empty");
    Mode(1);
    ProgramEditor()->Controls().StepButtons[12]->click();  // down 1
    ProgramEditor()->Controls().StepButtons[7]->click();   // left 1
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(-1, 1));
    ProgramEditor()->Controls().SaveCoordinates->click();
    EXPECT_EQ(ReadBytes(world.MapPath("empty")), "");
    world.Open("empty");
    // The field offset is not stored with the map, so opening it again starts from zero.
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(0, 0));
}

}  // namespace
