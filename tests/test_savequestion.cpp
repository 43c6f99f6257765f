// The question before a map with unsaved moves is left: each answer, and
// when it is not asked at all.
#include "mapworld.h"

#include "platform/application.h"
#include "platform/radiogroup.h"

#include <QListWidget>
#include <QTest>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Leaves the map "m" for "other" with different edits pending, then checks the question box, the
// file of "m" and the state of the editor. A table row gives the edits, the reply and the result;
// the parameterised test makes the edits, sets a ModalWatch to answer boxes, then presses the open
// button. The watch has to be in place before the click, because the box is answered while the
// click is still being handled. The remaining tests use the same fixture for closing the view, for
// the bare open command and for a file that refuses writes.
enum class Before { Nothing, Nudge, FieldOnly, NudgeUndone, NudgeFileReadOnly };
// None belongs to the rows that expect no box; should one appear, it is closed like CloseBox, so
// the test fails on its checks instead of waiting for a reply.
enum class Answer { None, Yes, Enter, No, Cancel, Esc, CloseBox };

struct LeaveCase {
    const char* Name;
    Before Changes;
    Answer Reply;
    // Also the expected underline of the save button before leaving: the mark and the question
    // must agree.
    bool Asked;
    bool WentOn;      // the other map opened
    const char* File;  // the map's file afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LeaveCase; failures then print the row's name.
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.Name; }

// Compared byte for byte, CR LF included. The two differ only in the x of "a": 10 + 10 = 20.
const char* const kOriginal = "a|10|20\r\nb|30|40\r\n";
const char* const kMoved = "a|20|20\r\nb|30|40\r\n";

const LeaveCase kCases[] = {
    {"yes_saves_and_opens", Before::Nudge, Answer::Yes, true, true, kMoved},
    {"enter_is_yes", Before::Nudge, Answer::Enter, true, true, kMoved},
    {"no_opens_without_saving", Before::Nudge, Answer::No, true, true, kOriginal},
    {"cancel_stays", Before::Nudge, Answer::Cancel, true, false, kOriginal},
    {"esc_stays", Before::Nudge, Answer::Esc, true, false, kOriginal},
    {"close_box_stays", Before::Nudge, Answer::CloseBox, true, false, kOriginal},
    {"nothing_pending_asks_nothing", Before::Nothing, Answer::None, false, true, kOriginal},
    {"a_field_move_alone_asks_nothing", Before::FieldOnly, Answer::None, false, true, kOriginal},
    {"a_move_undone_asks_nothing", Before::NudgeUndone, Answer::None, false, true, kOriginal},
    {"a_refused_save_is_told_and_stays", Before::NudgeFileReadOnly, Answer::Yes, true, false, kOriginal},
};

// TEST_F tests below share this fixture; they must not call GetParam, which has a value only under
// TEST_P.
class LeavingAMap : public ::testing::TestWithParam<LeaveCase> {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 10, 10);
        world.Picture("b.bmp", 10, 10);
        world.Map("m", {"a|10|20", "b|30|40"});
        world.Map("other", {"b|1|1"});
        world.Start({"m", "other"});
    }
    // Gives back the write permission some tests take away; it runs even when an ASSERT ended the
    // test early.
    void TearDown() override { chmod(ToUtf8(world.MapPath("m")).c_str(), 0644); }

    // The list choices come first because they decide what the button moves: here picture "a",
    // from 10|20 to 20|20, in memory and not yet in the file.
    static void Nudge() {
        ProgramEditor()->Controls().MoveWhat->SetItemIndex(0);
        ProgramEditor()->Controls().PictureList->setCurrentRow(0);
        ProgramEditor()->Controls().StepButtons[9]->click();  // right 10
    }
    static bool Marked() { return ProgramEditor()->Controls().SaveCoordinates->font().underline(); }

    MapWorld world;
};

TEST_P(LeavingAMap, AnswersAsExpected) {
    const LeaveCase& c = GetParam();
    switch (c.Changes) {
    case Before::Nothing: break;
    case Before::Nudge: Nudge(); break;
    case Before::FieldOnly:
        // With item 1 chosen, the step leaves the map's own lines alone, so nothing becomes
        // pending.
        ProgramEditor()->Controls().MoveWhat->SetItemIndex(1);
        ProgramEditor()->Controls().StepButtons[14]->click();  // down 100
        break;
    case Before::NudgeUndone:
        Nudge();
        ProgramEditor()->UndoChange();
        break;
    case Before::NudgeFileReadOnly:
        Nudge();
        // Made read-only after the nudge, so the refusal comes from the save that the answer Yes
        // starts.
        ASSERT_EQ(chmod(ToUtf8(world.MapPath("m")).c_str(), 0444), 0);
        break;
    }
    EXPECT_EQ(Marked(), c.Asked) << "the save button shows pending moves";

    QString caption;
    std::string question;
    std::vector<std::string> later;  // boxes after the question, answered OK
    // An empty question means no box has been seen yet: the first box gets the row's reply, and
    // later ones are noted and dismissed by their first button.
    ModalWatch watch([&](QWidget* box) {
        const auto* label = box->findChild<QLabel*>(QStringLiteral("Text"));
        const std::string text = label ? FromQString(label->text()) : std::string();
        if (!question.empty()) {
            later.push_back(text);
            box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click();
            return;
        }
        question = text;
        caption = box->windowTitle();
        switch (c.Reply) {
        case Answer::None:
        case Answer::CloseBox: box->close(); break;
        case Answer::Yes: box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click(); break;
        case Answer::No: box->findChild<QPushButton*>(QStringLiteral("SecondAnswer"))->click(); break;
        case Answer::Cancel: box->findChild<QPushButton*>(QStringLiteral("ThirdAnswer"))->click(); break;
        case Answer::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case Answer::Esc: QTest::keyClick(box, Qt::Key_Escape); break;
        }
    });
    ProgramEditor()->Controls().MapSelector->setEditText(QStringLiteral("other"));
    ProgramEditor()->Controls().OpenMap->click();

    EXPECT_EQ(!question.empty(), c.Asked);
    if (c.Asked) {
        EXPECT_EQ(question, Text1251("Сохранить координаты карты «m»?"));
        EXPECT_EQ(caption, ToQString(Application::Title()));
    }
    EXPECT_EQ(ProgramEditor()->Map().Name(), c.WentOn ? "other" : "m");
    EXPECT_EQ(ReadBytes(world.MapPath("m")), c.File);
    if (c.Changes == Before::NudgeFileReadOnly) {
        ASSERT_EQ(later.size(), 1u);
        // Position 0 means the notice begins with this text; what follows it is left open.
        EXPECT_EQ(later[0].find(Text1251("Изменение не записано в карту:")), 0u) << later[0];
    } else {
        EXPECT_TRUE(later.empty());
    }
    if (!c.WentOn) {
        // Everything as it was: the move shown, still pending, still undoable.
        EXPECT_EQ(ProgramEditor()->Map().Position(0), QPoint(20, 20));
        EXPECT_TRUE(Marked());
        EXPECT_TRUE(ProgramEditor()->History().CanUndo());
    } else {
        // Holds after No as well: the unsaved move is dropped along with its undo step, and the
        // new map starts unmarked.
        EXPECT_FALSE(Marked());
        EXPECT_FALSE(ProgramEditor()->History().CanUndo());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LeavingAMap, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Closing the map view asks the same; «Отмена» keeps the window and the program.
TEST_F(LeavingAMap, ClosingTheMapViewAsksAndCancelKeepsIt) {
    ProgramView()->show();
    // The view must really be on screen first, or the later check that it is still visible would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ProgramView()));
    Nudge();
    std::string question;
    ModalWatch watch([&](QWidget* box) {
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("Text"))) question = FromQString(label->text());
        box->findChild<QPushButton*>(QStringLiteral("ThirdAnswer"))->click();
    });
    // QWidget::close returns false when the window declines to close.
    EXPECT_FALSE(ProgramView()->close());
    EXPECT_EQ(question, Text1251("Сохранить координаты карты «m»?"));
    EXPECT_TRUE(ProgramView()->isVisible());
    EXPECT_FALSE(Application::EndRequested());
    EXPECT_EQ(ReadBytes(world.MapPath("m")), kOriginal);
}

// The open command itself, as start-up and a reopening after another
// program's save run it, never asks: only the button does.
TEST_F(LeavingAMap, TheOpenCommandItselfDoesNotAsk) {
    Nudge();
    bool asked = false;
    ModalWatch watch([&](QWidget* box) {
        asked = true;
        box->close();
    });
    world.Open("other");
    EXPECT_FALSE(asked);
    EXPECT_EQ(ProgramEditor()->Map().Name(), "other");
    // The pending move is dropped without being written.
    EXPECT_EQ(ReadBytes(world.MapPath("m")), kOriginal);
}

// Commands refused on a read-only map leave the lines in memory; once they
// match the file again (the delete taken back) there is nothing to ask.
TEST_F(LeavingAMap, RefusedCommandsThatEndWhereTheFileIsAskNothing) {
    // Read-only before the first command here, so the delete's own write is refused, not a later
    // save.
    ASSERT_EQ(chmod(ToUtf8(world.MapPath("m")).c_str(), 0444), 0);
    std::vector<std::string> boxes;
    ModalWatch watch([&](QWidget* box) {
        const auto* label = box->findChild<QLabel*>(QStringLiteral("Text"));
        boxes.push_back(label ? FromQString(label->text()) : std::string());
        box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click();  // «Да» to the delete, OK to the notices
    });
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().DeletePicture->click();
    ASSERT_EQ(boxes.size(), 2u) << "the delete question and the refusal";
    EXPECT_TRUE(Marked()) << "the file still has the deleted line";
    // Puts the line back in memory and tries to write again, which brings the third box.
    ProgramEditor()->UndoChange();
    ASSERT_EQ(boxes.size(), 3u) << "the undo's write refused too";
    // No write has succeeded, so the mark has to follow from the lines matching the file, not from
    // a completed save.
    EXPECT_FALSE(Marked());
    EXPECT_FALSE(ProgramEditor()->MapChangesPending());

    ProgramEditor()->Controls().MapSelector->setEditText(QStringLiteral("other"));
    ProgramEditor()->Controls().OpenMap->click();
    EXPECT_EQ(boxes.size(), 3u) << "asked to save what the file holds";
    EXPECT_EQ(ProgramEditor()->Map().Name(), "other");
    EXPECT_EQ(ReadBytes(world.MapPath("m")), kOriginal);
}

}  // namespace
