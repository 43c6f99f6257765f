// Closing the map view with unsaved moves: «Да» saves them and the program
// ends; once it is ending, nothing asks any more. (Ending cannot be undone,
// so this program holds one flow only.)
#include "mapworld.h"

#include "platform/application.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ClosingWithUnsavedMoves, YesSavesThenTheProgramEndsAndAsksNoMore) {
    MapWorld world;
    world.Picture("a.bmp", 10, 10);
    world.Map("m", {"a|10|20", "a|30|40"});
    world.Start({"m"});
    ProgramView()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ProgramView()));
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    ProgramEditor()->Controls().StepButtons[0]->click();  // up 1000

    int questions = 0;
    ModalWatch watch([&](QWidget* box) {
        ++questions;
        box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click();
    });
    EXPECT_TRUE(ProgramView()->close());
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(Application::EndRequested());
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "a|10|20\r\na|30|-960\r\n");

    // Ending (as during a run of boxes) asks nothing and saves nothing.
    ProgramEditor()->Controls().StepButtons[0]->click();
    EXPECT_TRUE(ProgramEditor()->MapChangesPending());
    EXPECT_TRUE(ProgramEditor()->MayLeaveMap());
    QTest::qWait(30);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "a|10|20\r\na|30|-960\r\n");
}

}  // namespace
