// Undo and redo of the changes to the current map: step presses, drags,
// field moves, adding and deleting pictures, and what the map file holds
// after each sequence and after its moves are saved.
#define QTEST_QPA_MOUSE_HANDLING
#include "mapworld.h"

#include "windows/common/listselection.h"
#include "lib/textfields.h"
#include "platform/radiogroup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Drives the map editor through its buttons, mouse events and dialogs and compares the map file,
// the editor's lines, its list and its tiles with what is expected. A table row holds a sequence
// of actions, which Run carries out one after another on a freshly started world. The file is read
// twice, right after the sequence and again after SavePendingChanges, because adds and deletes are
// written at once while moves wait for a save. The second fixture looks at stacking, at the
// history after an opening, and at an undo whose write is refused.
enum class Do { Nudge, Field, Drag, FieldDrag, Add, Delete, SaveRow, Undo, Redo };

// One action; only the fields named for its kind are read. Row counts the list as it is at that
// moment, so after row 0 is deleted the former row 1 is row 0.
struct Action {
    Do What;
    int Row = 0;     // Nudge, Drag, Delete, SaveRow
    int Button = 0;  // Nudge, Field: the step button's index, 0 .. 15
    // The whole way of the drag from press to release, in pixels.
    QPoint By;       // Drag, FieldDrag
    const char* Text = "";  // Add
};

// Step buttons by what they do.
constexpr int kRight10 = 9, kRight1 = 8, kDown1 = 12, kDown10 = 13, kDown100 = 14;

// These short makers fill the fields in their declared order, so a new field in Action belongs at
// the end or has to be added here as well.
Action Nudge(int row, int button) { return {Do::Nudge, row, button}; }
Action Field(int button) { return {Do::Field, 0, button}; }
Action Drag(int row, int dx, int dy) { return {Do::Drag, row, 0, {dx, dy}}; }
Action FieldDrag(int dx, int dy) { return {Do::FieldDrag, 0, 0, {dx, dy}}; }
// The text is a complete map line, name|left|top, typed into the dialog as it stands.
Action Add(const char* text) { return {Do::Add, 0, 0, {}, text}; }
Action Delete(int row) { return {Do::Delete, row}; }
Action SaveRow(int row) { return {Do::SaveRow, row}; }
const Action kUndo{Do::Undo};
const Action kRedo{Do::Redo};

struct Sequence {
    const char* Name;
    std::vector<Action> Actions;
    // Holds adds, deletes and coordinates saved by SaveRow, but not moves still waiting: after a
    // lone Nudge the file is unchanged.
    TextList FileAfter;  // the map file right after the sequence
    TextList Saved;      // and once every moved picture's coordinates are saved
    // Rows that leave it out expect 0, 0. The shift of the field is checked in the editor only, as
    // it does not go into the map file.
    QPoint Field;        // the field's shift at the end
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.Name; }

const TextList kOriginal = {"a|10|20", "b|30|40", "c|50|60"};

// Presses of one button on one picture in a row make one step; another picture, another button or
// a save ends the run. In the first row three presses take a from 10 to 40, then one press moves
// it down to 21; a single undo takes back only the last, leaving 40|20. In the row of two mixed
// undos, undoing the delete brings a back and the next undo returns d from 16 to 6, while its
// added line stays.
const Sequence kSequences[] = {
    {"presses_of_one_button_undo_as_one_step",
     {Nudge(0, kRight10), Nudge(0, kRight10), Nudge(0, kRight10), Nudge(0, kDown1), kUndo},
     kOriginal, {"a|40|20", "b|30|40", "c|50|60"}},
    {"another_picture_ends_the_run",
     {Nudge(0, kRight10), Nudge(1, kRight10), Nudge(0, kRight10), kUndo},
     kOriginal, {"a|20|20", "b|40|40", "c|50|60"}},
    {"another_button_ends_the_run",
     {Nudge(0, kRight10), Nudge(0, kRight1), Nudge(0, kRight10), kUndo, kUndo},
     kOriginal, {"a|20|20", "b|30|40", "c|50|60"}},
    {"saving_coordinates_ends_the_run_and_is_no_step",
     {Nudge(0, kRight10), SaveRow(0), Nudge(0, kRight10), kUndo},
     {"a|20|20", "b|30|40", "c|50|60"}, {"a|20|20", "b|30|40", "c|50|60"}},
    {"a_drag_is_one_step", {Drag(1, 7, -5), Drag(1, 3, 3), kUndo}, kOriginal, {"a|10|20", "b|37|35", "c|50|60"}},
    {"a_drag_undone_and_redone", {Drag(1, 7, -5), kUndo, kUndo, kRedo}, kOriginal,
     {"a|10|20", "b|37|35", "c|50|60"}},
    {"field_steps_and_drags_undo_as_steps",
     {Field(kDown100), Field(kDown100), FieldDrag(20, 10), Nudge(0, kRight10), kUndo, kUndo},
     kOriginal, kOriginal, {0, 200}},
    {"field_undone_and_redone_stores_nothing",
     {Field(kDown10), Nudge(2, kDown1), kUndo, kUndo, kRedo, kRedo},
     kOriginal, {"a|10|20", "b|30|40", "c|50|61"}, {0, 10}},
    {"undoing_an_add_takes_its_line_out_of_the_file", {Add("d|5|6"), kUndo}, kOriginal, kOriginal},
    {"redoing_an_add_writes_it_again", {Add("d|5|6"), kUndo, kRedo},
     {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}, {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}},
    {"undoing_a_delete_puts_the_line_back_in_its_place", {Delete(1), kUndo}, kOriginal, kOriginal},
    {"redoing_a_delete_takes_it_out_again", {Delete(1), kUndo, kRedo},
     {"a|10|20", "c|50|60"}, {"a|10|20", "c|50|60"}},
    {"a_moved_picture_deleted_comes_back_where_it_was_shown",
     {Nudge(1, kRight10), Delete(1), kUndo},
     kOriginal, {"a|10|20", "b|40|40", "c|50|60"}},
    {"and_its_move_undoes_after_it", {Nudge(1, kRight10), Delete(1), kUndo, kUndo}, kOriginal, kOriginal},
    {"mixed_add_move_delete_two_undone",
     {Add("d|5|6"), Nudge(3, kDown10), Delete(0), kUndo, kUndo},
     {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}, {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}},
    {"mixed_add_move_delete_one_undone",
     {Add("d|5|6"), Nudge(3, kDown10), Delete(0), kUndo},
     {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}, {"a|10|20", "b|30|40", "c|50|60", "d|5|16"}},
    {"mixed_all_undone_then_all_redone",
     {Add("d|5|6"), Drag(3, 4, 4), Delete(1), Field(kDown1), kUndo, kUndo, kUndo, kUndo, kRedo, kRedo, kRedo},
     {"a|10|20", "c|50|60", "d|5|6"}, {"a|10|20", "c|50|60", "d|9|10"}},
    {"undo_past_the_start_does_nothing", {kUndo, Nudge(0, kRight10), kUndo, kUndo, kUndo, kRedo, kRedo},
     kOriginal, {"a|20|20", "b|30|40", "c|50|60"}},
    {"a_new_change_clears_redo", {Nudge(0, kRight10), kUndo, Nudge(1, kRight1), kRedo},
     kOriginal, {"a|10|20", "b|31|40", "c|50|60"}},
    {"a_new_add_clears_redo_of_a_delete", {Delete(0), kUndo, Add("d|5|6"), kRedo},
     {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}, {"a|10|20", "b|30|40", "c|50|60", "d|5|6"}},
};

class UndoSequences : public ::testing::TestWithParam<Sequence> {
protected:
    void SetUp() override {
        // d.bmp is made although the map does not name it, so that an added line d|5|6 finds its
        // picture.
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) world.Picture(name, 10, 10);
        world.Map("m", kOriginal);
        world.Start({"m"});
        // The drags send mouse events to the view, so the window has to be up before the first
        // action.
        ASSERT_TRUE(ShowMapWindow(500, 400));
        ProgramView()->UpdateScrollRange();
    }

    void Run(const Action& action) {
        QWidget* view = ProgramView()->viewport();
        switch (action.What) {
        case Do::Nudge:
            // Index 0 makes the step buttons and drags move the selected picture, index 1 the
            // whole field. It is set before each action, so none depends on the one before.
            ProgramEditor()->Controls().MoveWhat->SetItemIndex(0);
            ProgramEditor()->Controls().PictureList->setCurrentRow(action.Row);
            ProgramEditor()->Controls().StepButtons[size_t(action.Button)]->click();
            break;
        case Do::Field:
            ProgramEditor()->Controls().MoveWhat->SetItemIndex(1);
            ProgramEditor()->Controls().StepButtons[size_t(action.Button)]->click();
            break;
        case Do::Drag:
        case Do::FieldDrag: {
            const bool field = action.What == Do::FieldDrag;
            ProgramEditor()->Controls().MoveWhat->SetItemIndex(field ? 1 : 0);
            const PictureTile* tile = world.Tile(size_t(action.Row));
            // A field drag starts at 450, 350, clear of the small pictures near the top left
            // corner. A picture drag starts 5 pixels inside its tile, the middle of a 10 x 10
            // picture.
            const QPoint from = field ? QPoint(450, 350) : QPoint(tile->Left() + 5, tile->Top() + 5);
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            // Several moves between press and release must still make one step of undo.
            // Multiplying before dividing makes the third move land exactly on the target: 7, -5
            // passes 2, -2 and 5, -3 on its way.
            for (int step = 1; step <= 3; ++step) QTest::mouseMove(view, from + action.By * step / 3);
            QTest::mouseRelease(view, Qt::LeftButton, {}, from + action.By);
            break;
        }
        case Do::Add:
            // The answer has to be set up before the click below, because the click opens a modal
            // dialog and does not return until it is closed.
            OnNextModal([text = action.Text](QWidget* dialog) {
                dialog->findChild<QLineEdit*>()->setText(QString::fromUtf8(text));
                for (auto* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("OK")) button->click();
            });
            ProgramEditor()->Controls().AddPicture->click();
            break;
        case Do::Delete:
            ProgramEditor()->Controls().PictureList->setCurrentRow(action.Row);
            // Prepared before the click for the same reason; the first answer is the one that
            // confirms the delete.
            OnNextModal([](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click(); });
            ProgramEditor()->Controls().DeletePicture->click();
            break;
        case Do::SaveRow:
            ProgramEditor()->Controls().PictureList->setCurrentRow(action.Row);
            ProgramEditor()->Controls().SaveCoordinates->click();
            break;
        case Do::Undo: ProgramEditor()->UndoChange(); break;
        case Do::Redo: ProgramEditor()->RedoChange(); break;
        }
    }

    // Reads the file from disk on each call, so it shows what was really written and not what the
    // editor holds.
    TextList File() const {
        TextList lines;
        LoadTextList(lines, world.MapPath("m"));
        return lines;
    }

    // GoogleTest builds a new fixture for each test, so each sequence begins with its own world
    // and an empty history.
    MapWorld world;
};

TEST_P(UndoSequences, LeaveTheFileAndTheSavedCoordinatesAsExpected) {
    const Sequence& sequence = GetParam();
    for (const Action& action : sequence.Actions) Run(action);
    // Must come before SavePendingChanges below, which writes the waiting moves and would hide the
    // difference between FileAfter and Saved.
    EXPECT_EQ(File(), sequence.FileAfter);
    EXPECT_EQ(ProgramEditor()->Map().Field(), sequence.Field);
    // Lines, items and tiles stay one picture each.
    ASSERT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), ProgramEditor()->Map().Lines().size());
    // Both counts are asserted because the loop uses one index for the lines, the list and the
    // tiles.
    ASSERT_EQ(ProgramEditor()->Tiles().size(), ProgramEditor()->Map().Lines().size());
    for (size_t i = 0; i < ProgramEditor()->Map().Lines().size(); ++i) {
        // An opened line lists its name, an added one its whole text.
        EXPECT_EQ(ExtractField(FromQString(ProgramEditor()->Controls().PictureList->item(int(i))->text()), 1, '|'),
                  ExtractField(ProgramEditor()->Map().Lines()[i], 1, '|'))
            << i;
        EXPECT_EQ(world.Tile(i)->Hint(), ExtractField(ProgramEditor()->Map().Lines()[i], 1, '|')) << i;
        // The pictures were made 10 pixels wide, so this width shows that a tile brought back by
        // undo has loaded its picture again.
        EXPECT_EQ(world.Tile(i)->Width(), 10) << "picture " << i << " not loaded";
    }
    ASSERT_EQ(ProgramEditor()->SavePendingChanges(), MapEditor::MapSave::Saved);
    EXPECT_EQ(File(), sequence.Saved);
    // After a save nothing may be left waiting, even if the sequence ended in an undo or redo.
    EXPECT_FALSE(ProgramEditor()->MapChangesPending());
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoSequences, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.Name); });

class UndoPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 20, 20, Qt::red);
        world.Picture("b.bmp", 20, 20, Qt::blue);
        // Two lines name a, so a step that looked for its picture by name could hit the wrong one.
        // The first a covers 10 to 29 each way and b 20 to 39, which makes them overlap from 20 to
        // 29.
        world.Map("m", {"a|10|10", "b|20|20", "a|100|100"});
        world.Start({"m"});
    }
    MapWorld world;
};

// A picture put back by undo lies under the pictures of later lines, as the
// opening stacks them, and its show-hint switch is as it was.
TEST_F(UndoPlaces, ADeletedPictureComesBackUnderTheLaterOnes) {
    // Switched on before the delete, since the check at the end is that undo brings the switch
    // back together with the picture.
    world.Tile(0)->SetShowHint(true);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    OnNextModal([](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click(); });
    ProgramEditor()->Controls().DeletePicture->click();
    ASSERT_EQ(ProgramEditor()->Map().Lines(), (TextList{"b|20|20", "a|100|100"}));
    ProgramEditor()->UndoChange();
    ASSERT_EQ(ProgramEditor()->Map().Lines(), (TextList{"a|10|10", "b|20|20", "a|100|100"}));
    // Where a and b overlap, b stays on top.
    EXPECT_EQ(ProgramView()->TileAt({25, 25}), world.Tile(1));
    // Only the first a covers this point, which shows that its tile is back in place and not
    // merely hidden under b.
    EXPECT_EQ(ProgramView()->TileAt({15, 15}), world.Tile(0));
    EXPECT_TRUE(world.Tile(0)->ShowHint());
    EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 0);
}

// An opening starts the history afresh, and a step's picture is found by
// its row, wherever the view is scrolled meanwhile.
TEST_F(UndoPlaces, AnOpeningClearsTheHistoryAndScrollingDoesNotMatter) {
    // The view is made smaller than the map, whose last picture reaches to 120, so that there is
    // something to scroll.
    ProgramView()->setGeometry(0, 0, 60, 60);
    ProgramView()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ProgramView()));
    ProgramEditor()->Controls().PictureList->setCurrentRow(2);
    ProgramEditor()->Controls().StepButtons[kRight10]->click();
    ProgramView()->ScrollTo(50, 40);
    // Makes sure the scroll took effect; without it the undo below would prove nothing about a
    // scrolled view.
    ASSERT_EQ(ProgramView()->HorzScrollPosition(), 50);
    ProgramEditor()->UndoChange();
    // Positions are those of the map, so the scroll of 50, 40 must not show up in them.
    EXPECT_EQ(ProgramEditor()->Map().Position(2), QPoint(100, 100));
    ProgramEditor()->RedoChange();
    EXPECT_EQ(ProgramEditor()->Map().Position(2), QPoint(110, 100));
    world.Open("m");
    EXPECT_FALSE(ProgramEditor()->History().CanUndo());
    EXPECT_FALSE(ProgramEditor()->History().CanRedo());
    // With the history empty this has to do nothing. The place is 100, 100 again because the
    // opening read the file, to which the move had not been written.
    ProgramEditor()->UndoChange();
    EXPECT_EQ(ProgramEditor()->Map().Position(2), QPoint(100, 100));
}

// Undoing a delete writes the file as deleting did; a refused write is told
// and the line stays in the editor for the next save.
TEST_F(UndoPlaces, AnUndoThatCannotBeWrittenIsTold) {
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    OnNextModal([](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click(); });
    ProgramEditor()->Controls().DeletePicture->click();
    const std::string path = world.MapPath("m");
    // Made read-only after the delete has been written, so that it is the undo's write which
    // fails.
    ASSERT_EQ(chmod(ToUtf8(path).c_str(), 0444), 0);
    {
        MessageBoxes boxes;
        ProgramEditor()->UndoChange();
        ASSERT_EQ(boxes.texts.size(), 1u);
        // Position 0 means that the message begins with this text; what follows it may vary.
        EXPECT_EQ(boxes.texts[0].find(Text1251("Изменение не записано в карту:")), 0u) << boxes.texts[0];
    }
    // The refused write must leave the file whole and as the delete left it, still without b.
    EXPECT_EQ(ReadBytes(path), "a|10|10\r\na|100|100\r\n");
    EXPECT_TRUE(ProgramEditor()->MapChangesPending());
    // Once the file can be written again, an ordinary save must be enough to bring b back between
    // its neighbours, without a second undo.
    ASSERT_EQ(chmod(ToUtf8(path).c_str(), 0644), 0);
    ASSERT_EQ(ProgramEditor()->SavePendingChanges(), MapEditor::MapSave::Saved);
    EXPECT_EQ(ReadBytes(path), "a|10|10\r\nb|20|20\r\na|100|100\r\n");
}

}  // namespace
