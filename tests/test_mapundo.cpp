// The undo history without a window: what a step gives back to its target,
// and a command's several changes as one step.
#include "map/mapundo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes down what undo and redo ask for, in order.
class Recorder : public MapEditTarget {
public:
    void ShiftPicture(int row, QPoint by) override { Note("row " + std::to_string(row), by); }
    void ShiftField(QPoint by) override { Note("field", by); }
    void PutRowBack(const RowStep& step) override {
        calls.push_back("put " + step.Line);
        if (onRow) onRow();
    }
    void TakeRowOut(const RowStep& step) override {
        calls.push_back("take " + step.Line);
        if (onRow) onRow();
    }

    std::vector<std::string> calls;
    std::function<void()> onRow;

private:
    void Note(const std::string& what, QPoint by) {
        calls.push_back(what + " " + std::to_string(by.x()) + "," + std::to_string(by.y()));
    }
};

RowStep Added(const std::string& line) {
    RowStep step;
    step.Added = true;
    step.Line = line;
    return step;
}

TEST(MapUndo, AGroupIsUndoneBackwardsAndRedoneForwardsAsOneStep) {
    MapUndo history;
    history.RecordMove({false, 0, {1, 1}});
    history.RecordGroup({MoveStep{false, 2, {5, -5}}, MoveStep{true, -1, {1, 0}}, Added("a|0|0"), Added("b|0|0")});
    Recorder target;
    ASSERT_TRUE(history.Undo(target));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"take b|0|0", "take a|0|0", "field -1,0", "row 2 -5,5"}));
    target.calls.clear();
    ASSERT_TRUE(history.Redo(target));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"row 2 5,-5", "field 1,0", "put a|0|0", "put b|0|0"}));
    // The move before the group is the next step back.
    target.calls.clear();
    ASSERT_TRUE(history.Undo(target));
    ASSERT_TRUE(history.Undo(target));
    EXPECT_EQ(target.calls.back(), "row 0 -1,-1");
    EXPECT_FALSE(history.CanUndo());
}

TEST(MapUndo, AnEmptyGroupIsNoStep) {
    MapUndo history;
    history.RecordGroup({});
    EXPECT_FALSE(history.CanUndo());
}

TEST(MapUndo, AGroupStopsWhereTheMapWasOpenedAnew) {
    // A save inside a row change may open the map again, which clears the
    // history: the rest of the group belongs to a map no longer shown.
    MapUndo history;
    history.RecordGroup({Added("a|0|0"), Added("b|0|0")});
    Recorder target;
    target.onRow = [&] { history.Clear(); };
    ASSERT_TRUE(history.Undo(target));
    EXPECT_EQ(target.calls, std::vector<std::string>{"take b|0|0"});
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST(MapUndo, PressesOfOneButtonMakeOneStepUntilSomethingElseComes) {
    MapUndo history;
    history.RecordMove({false, 1, {10, 0}}, 9);
    history.RecordMove({false, 1, {10, 0}}, 9);
    history.RecordMove({false, 2, {10, 0}}, 9);  // another picture: a step of its own
    history.EndRun();
    history.RecordMove({false, 2, {10, 0}}, 9);
    Recorder target;
    while (history.Undo(target)) {
    }
    EXPECT_EQ(target.calls, (std::vector<std::string>{"row 2 -10,0", "row 2 -10,0", "row 1 -20,0"}));
}

}  // namespace
