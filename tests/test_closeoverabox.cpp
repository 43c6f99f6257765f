// A close request for the map view that comes while a box blocks it (the
// delete question up, or the save question itself after a first click on
// the close box): unsaved moves are asked about once, over that box, and the
// file holds what the answer says. The end itself is recorded, not done, so
// that every answer can be tried in one run.
#include "mapworld.h"
#include "lib/messagebox.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

enum class BoxUp { DeleteQuestion, SaveQuestion };
enum class Reply { Yes, No, Cancel };

struct CloseCase {
    const char* Name;
    BoxUp Up;
    Reply Answer;
    bool Ends;         // the program ends (or the first close goes on)
    const char* File;  // the map's file afterwards
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.Name; }

const char* const kOriginal = "a|10|20\r\na|30|40\r\n";
const char* const kMoved = "a|10|20\r\na|30|-960\r\n";

const CloseCase kCases[] = {
    {"over_delete_yes_saves_and_ends", BoxUp::DeleteQuestion, Reply::Yes, true, kMoved},
    {"over_delete_no_ends_unsaved", BoxUp::DeleteQuestion, Reply::No, true, kOriginal},
    {"over_delete_cancel_stays", BoxUp::DeleteQuestion, Reply::Cancel, false, kOriginal},
    {"second_close_yes_saves", BoxUp::SaveQuestion, Reply::Yes, true, kMoved},
    {"second_close_no_leaves_unsaved", BoxUp::SaveQuestion, Reply::No, true, kOriginal},
    {"second_close_cancel_stays", BoxUp::SaveQuestion, Reply::Cancel, false, kOriginal},
};

class CloseOverABox : public ::testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 10, 10);
        world.Map("m", {"a|10|20", "a|30|40"});
        world.Start({"m"});
        ProgramEditor()->Controls().PictureList->setCurrentRow(1);
        ProgramEditor()->Controls().StepButtons[0]->click();  // up 1000
        ASSERT_TRUE(ProgramEditor()->MapChangesPending());
    }
    MapWorld world;
};

std::string TextOf(QWidget* box) {
    const auto* label = box->findChild<QLabel*>(QStringLiteral("Text"));
    return label ? FromQString(label->text()) : std::string();
}

void Press(QWidget* box, int button) {
    box->findChild<QPushButton*>(QString::fromLatin1(AnswerButtonName(uint8_t(button))))->click();
}

TEST_P(CloseOverABox, AsksOnceAndTheFileHoldsTheAnswer) {
    const CloseCase& c = GetParam();
    bool ended = false;
    int questions = 0;
    bool requested = false;
    QWidget* asked = nullptr;
    // A close request as the window system brings it: from the event loop
    // of the box that is up.
    const auto requestClose = [&] {
        requested = true;
        QTimer::singleShot(0, [&] { ProgramEditor()->EndAfterAsking([&] { ended = true; }); });
    };
    ModalWatch watch([&](QWidget* box) {
        if (TextOf(box) != Text1251("Сохранить координаты карты «m»?")) {
            // The delete question: a close request comes while it is up;
            // once that is answered, the deletion is declined.
            if (!requested) return requestClose();
            if (asked) Press(box, 2);
            return;
        }
        if (box != asked) {
            asked = box;
            ++questions;
            // Another click on the close box while the question is up.
            if (c.Up == BoxUp::SaveQuestion) return requestClose();
        }
        Press(box, c.Answer == Reply::Yes ? 1 : c.Answer == Reply::No ? 2 : 3);
    });

    if (c.Up == BoxUp::DeleteQuestion) {
        ProgramEditor()->Controls().PictureList->setCurrentRow(0);
        ProgramEditor()->Controls().DeletePicture->click();
    } else {
        // The first click on the close box asks as the close does.
        ended = ProgramEditor()->MayLeaveMap();
        QTest::qWait(20);  // the second request, if it were not ignored, would ask again
    }

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ended, c.Ends);
    EXPECT_EQ(ReadBytes(world.MapPath("m")), c.File);
    EXPECT_EQ(ProgramEditor()->Map().Lines().size(), 2u);
    EXPECT_EQ(ProgramEditor()->MapChangesPending(), c.File == kOriginal);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseOverABox, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
