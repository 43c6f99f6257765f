// The map and its catalogue without a window: what a save writes or refuses,
// where pictures stand as they are moved, and what is pending.
#include "map/catalogue.h"
#include "map/mapfile.h"
#include "map/mapmodel.h"

#include "lib/textfields.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

class MapModelTest : public ::testing::Test {
protected:
    std::string MapWith(const std::string& bytes) {
        const std::string path = folder.File("m.txt");
        WriteBytes(path, bytes);
        return path;
    }
    TempProgramFolder folder;
};

TEST_F(MapModelTest, SaveWritesTheSetAsideLinesInTheirPlace) {
    MapFile file(MapWith("a|1|1\r\nb|99999999999999999999|0\r\nc|3|3\r\n"));
    file.Load();
    file.SetAsideAfter(1);
    EXPECT_EQ(file.Lines(), (TextList{"a|1|1", "b|99999999999999999999|0"}));
    // A line deleted before them keeps them after the same lines.
    file.DeleteLine(0);
    EXPECT_TRUE(file.SaveIfUnchanged().Saved());
    EXPECT_EQ(ReadBytes(file.Path()), "b|99999999999999999999|0\r\nc|3|3\r\n");
}

TEST_F(MapModelTest, AMapReadInPartIsNeverWritten) {
    const std::string bytes = std::string("a|1|1\r\n\0b|2|2\r\n", 15);
    MapFile file(MapWith(bytes));
    file.Load();
    ASSERT_TRUE(file.Unreadable());
    EXPECT_EQ(file.Problem(), ReadProblem::ZeroByte);
    EXPECT_EQ(file.Lines(), TextList{"a|1|1"});
    const MapSaveOutcome outcome = file.SaveIfUnchanged();
    EXPECT_EQ(outcome.What, MapSaveOutcome::Result::Refused);
    EXPECT_EQ(outcome.Unread, ReadProblem::ZeroByte);
    EXPECT_FALSE(file.MatchesFile());
    EXPECT_EQ(ReadBytes(file.Path()), bytes);
}

TEST_F(MapModelTest, AnotherCopysSaveIsWrittenOverOnlyWhenAsked) {
    MapFile file(MapWith("a|1|1\r\n"));
    file.Load();
    file.Lines()[0] = "a|5|5";
    WriteBytes(file.Path(), "other|0|0\r\n");
    MapSaveOutcome outcome = file.SaveIfUnchanged();
    ASSERT_EQ(outcome.What, MapSaveOutcome::Result::ChangedByAnother);
    EXPECT_EQ(ReadBytes(file.Path()), "other|0|0\r\n");
    // Not written over: the next save finds the other copy's save again.
    EXPECT_EQ(file.SaveIfUnchanged().What, MapSaveOutcome::Result::ChangedByAnother);
    // Written over what was found; a change since then would be found too.
    EXPECT_TRUE(file.SaveIfHolds(outcome.Found).Saved());
    EXPECT_EQ(ReadBytes(file.Path()), "a|5|5\r\n");
    EXPECT_TRUE(file.MatchesFile());
    EXPECT_TRUE(file.SaveIfUnchanged().Saved());
}

TEST_F(MapModelTest, PositionsAreMapCoordinatesTheFieldShiftOnlyShows) {
    MapModel map;
    map.Open("m", MapWith("a|10|20|note\r\nb|-5|7\r\n"));
    ASSERT_EQ(map.Count(), 2u);
    EXPECT_FALSE(map.IsPlaced(0));
    EXPECT_EQ(map.Place(0), QPoint(10, 20));
    EXPECT_EQ(map.Place(1), QPoint(-5, 7));
    map.MoveField({100, 100});
    EXPECT_EQ(map.Position(0), QPoint(10, 20));
    EXPECT_EQ(map.ShownAt(0), QPoint(110, 120));
    EXPECT_FALSE(map.ChangesPending());
    map.Move(0, {1, -1});
    EXPECT_EQ(map.Position(0), QPoint(11, 19));
    EXPECT_TRUE(map.MovedSinceStored(0));
    EXPECT_FALSE(map.MovedSinceStored(1));
    EXPECT_TRUE(map.ChangesPending());
    // Saving stores the name and the place; what followed the place goes.
    map.StoreMovedPositions();
    EXPECT_EQ(map.Line(0), "a|11|19");
    EXPECT_TRUE(map.Save().Saved());
    EXPECT_FALSE(map.ChangesPending());
    EXPECT_EQ(ReadBytes(map.Path()), "a|11|19\r\nb|-5|7\r\n");
}

TEST_F(MapModelTest, PositionsWrapAtThirtyTwoBits) {
    MapModel map;
    map.Open("m", MapWith("a|2147483647|-2147483648\r\n"));
    map.Place(0);
    map.Move(0, {1, -1});
    EXPECT_EQ(map.Position(0), QPoint(-2147483647 - 1, 2147483647));
    map.MoveTo({{0, QPoint(3, 4)}, {7, QPoint(9, 9)}});  // a row that is not there changes nothing
    EXPECT_EQ(map.Position(0), QPoint(3, 4));
}

TEST_F(MapModelTest, ALinePlacedInPartKeepsWhatWasRead) {
    MapModel map;
    map.Open("m", MapWith("a|7|99999999999999999999\r\n"));
    EXPECT_THROW(map.Place(0, {1, 1}), EConvertError);
    EXPECT_TRUE(map.IsPlaced(0));
    EXPECT_EQ(map.Position(0), QPoint(8, 1));
    // Its stored place cannot be read, so it never counts as moved.
    map.Move(0, {5, 5});
    EXPECT_FALSE(map.MovedSinceStored(0));
}

TEST_F(MapModelTest, RowChangesArePendingUntilTheFileHasThem) {
    MapModel map;
    map.Open("m", MapWith("a|1|1\r\nb|2|2\r\n"));
    map.Place(0);
    map.Place(1);
    map.RemoveRow(0);
    // Nothing is owed before a command tries to write.
    EXPECT_FALSE(map.ChangesPending());
    map.NoteWriteOwed();
    EXPECT_TRUE(map.ChangesPending());
    // Put back as it was: the file already holds that.
    map.InsertRow(0, "a|1|1", {1, 1});
    EXPECT_FALSE(map.ChangesPending());
    EXPECT_EQ(map.Position(1), QPoint(2, 2));
    // A map cut short is never written.
    map.KeepOnly(1);
    EXPECT_EQ(map.Save().What, MapSaveOutcome::Result::Refused);
    EXPECT_TRUE(map.ChangesPending());
}

TEST_F(MapModelTest, NoMapNoChanges) {
    MapModel map;
    EXPECT_FALSE(map.ChangesPending());
    EXPECT_EQ(map.Line(3), "");
    EXPECT_EQ(map.Position(3), QPoint());
}

TEST_F(MapModelTest, CatalogueChangesMeetAnotherCopysChanges) {
    const std::string path = folder.File("list.txt");
    WriteBytes(path, "A\r\nB\r\nA\r\n");
    Catalogue catalogue;
    catalogue.Load(path);
    ASSERT_FALSE(catalogue.Unreadable());
    // Another copy adds a name meanwhile; both stay.
    WriteBytes(path, "A\r\nB\r\nA\r\nC\r\n");
    EXPECT_TRUE(catalogue.Add("D").Saved);
    EXPECT_EQ(ReadBytes(path), "A\r\nB\r\nA\r\nC\r\nD\r\n");
    // The second "A" here is the second in the file too.
    EXPECT_TRUE(catalogue.Delete(2).Saved);
    EXPECT_EQ(catalogue.Names(), (TextList{"A", "B", "D"}));
    EXPECT_EQ(ReadBytes(path), "A\r\nB\r\nC\r\nD\r\n");
    // Out of the list: nothing to delete.
    EXPECT_TRUE(catalogue.Delete(9).Saved);
}

TEST_F(MapModelTest, ACatalogueReadInPartIsNeverWritten) {
    const std::string path = folder.File("list.txt");
    const std::string bytes = std::string("A\r\n\0B\r\n", 7);
    WriteBytes(path, bytes);
    Catalogue catalogue;
    catalogue.Load(path);
    ASSERT_EQ(catalogue.Problem(), ReadProblem::ZeroByte);
    const CatalogueSaveOutcome outcome = catalogue.Add("C");
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Unread, ReadProblem::ZeroByte);
    EXPECT_EQ(catalogue.Names(), (TextList{"A", "C"}));
    EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace
