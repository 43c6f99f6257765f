// Placing pictures with the mouse on the map view: a picture dragged by
// (+37, +21) and saved holds its new coordinates in the file; a drag of the
// whole field changes nothing saved; Esc takes a drag back. While the button
// is down a hint by the pointer tells what saving would store.

#include "e2eflow.h"
#include "polling.h"
#include "tools.h"

#include <QDir>

#ifndef ZEMLEVID_E2E_SHOTS
#define ZEMLEVID_E2E_SHOTS "."
#endif

namespace {

const QString kMap = QStringLiteral("Карта мира");

class MouseDragFlow : public E2eFlow {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_->WriteCatalogue({kMap});
        river_ = PatternPicture({60, 50}, 21);
        forest_ = PatternPicture({80, 60}, 22);
        folder_->WritePicture(QStringLiteral("river"), river_);
        folder_->WritePicture(QStringLiteral("Лес"), forest_);
        folder_->WriteMap(kMap, {QStringLiteral("river|120|40"), QStringLiteral("Лес|300|60")});
    }

    // The left button at a point of the map view (view coordinates), held.
    void Press(QPoint at) {
        pointer_ = MapView().topLeft() + at;
        Xdotool({"mousemove", QString::number(pointer_.x()), QString::number(pointer_.y()), "mousedown", "1"});
    }
    // Moves the held pointer by (dx, dy) in a few steps, as a hand does.
    void DragBy(int dx, int dy) {
        const QPoint from = pointer_;
        for (int step = 1; step <= 4; ++step) {
            pointer_ = from + QPoint(dx * step / 4, dy * step / 4);
            Xdotool({"mousemove", QString::number(pointer_.x()), QString::number(pointer_.y())});
        }
    }
    void Release() { Xdotool({"mouseup", "1"}); }
    void Xdotool(const QStringList& arguments) const { RunTool("xdotool", arguments, screen_->Display()); }

    // The program's hint window that came up by the pointer, or 0.
    WindowId WaitForHint(const std::vector<WindowId>& known) const {
        const WindowId hint = desktop_->WaitForNewWindowOf(program_->Pid(), known);
        if (hint == 0) return 0;
        const std::optional<WindowPlace> place = desktop_->Place(hint);
        if (!place || (place->Client.center() - pointer_).manhattanLength() > 150) return 0;
        return hint;
    }

    QImage river_;
    QImage forest_;
    QPoint pointer_;
};

TEST_F(MouseDragFlow, DraggedPictureIsSavedWithItsNewCoordinates) {
    ASSERT_TRUE(Start());
    ExpectedScene opened(MapView());
    opened.Picture(river_, {120, 40});
    opened.Picture(forest_, {300, 60});
    ASSERT_TRUE(WaitForMapScene(opened));
    const std::vector<WindowId> windows = desktop_->WindowsOf(program_->Pid());

    Press({150, 60});
    DragBy(37, 21);
    const WindowId hint = WaitForHint(windows);
    EXPECT_NE(hint, 0u) << "no hint by the pointer during the drag";
    // The screen during the drag, hint included, for the documentation.
    QDir().mkpath(ZEMLEVID_E2E_SHOTS);
    desktop_->Screenshot()
        .copy(QRect(MapView().topLeft(), QSize(480, 240)))
        .save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/MouseDragHint.png"));
    Release();
    if (hint) EXPECT_TRUE(desktop_->WaitUntilGone(hint)) << "the hint stays after the drag";

    ExpectedScene dragged(MapView());
    dragged.Picture(river_, {157, 61});
    dragged.Picture(forest_, {300, 60});
    dragged.Nothing({120, 40, 37, 50});
    EXPECT_TRUE(WaitForMapScene(dragged));
    // Nothing is written until the coordinates are saved.
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(kMap)),
              Lines1251({QStringLiteral("river|120|40"), QStringLiteral("Лес|300|60")}));
    ClickEditor(Editor::SaveCoordinates);
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("river|157|61"), QStringLiteral("Лес|300|60")})));
}

TEST_F(MouseDragFlow, FieldDragChangesNoSavedCoordinates) {
    ASSERT_TRUE(Start());
    ClickEditor(Editor::MoveField);
    // From a picture, which the press selects.
    Press({330, 80});
    DragBy(37, 21);
    Release();
    ExpectedScene shifted(MapView());
    shifted.Picture(river_, {157, 61});
    shifted.Picture(forest_, {337, 81});
    EXPECT_TRUE(WaitForMapScene(shifted));
    ClickEditor(Editor::SaveCoordinates);
    // Saved as they were, so the file is rewritten with the same bytes; a
    // save of the other picture after a step shows that saving did happen.
    ClickEditor(Editor::MovePicture);
    Press({160, 70});  // river, where the field drag left it
    Release();
    ClickEditor(Editor::Down1);
    ClickEditor(Editor::SaveCoordinates);
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("river|120|41"), QStringLiteral("Лес|300|60")})));
}

TEST_F(MouseDragFlow, EscTakesTheDragBack) {
    ASSERT_TRUE(Start());
    Press({150, 60});
    DragBy(40, 60);  // the hint by the pointer stays clear of forest
    ExpectedScene away(MapView());
    away.Picture(forest_, {300, 60});
    away.Nothing({120, 40, 40, 60});
    ASSERT_TRUE(WaitForMapScene(away));
    desktop_->Key("Escape");
    ExpectedScene back(MapView());
    back.Picture(river_, {120, 40});
    back.Picture(forest_, {300, 60});
    EXPECT_TRUE(WaitForMapScene(back));
    DragBy(10, 10);
    Release();
    EXPECT_TRUE(WaitForMapScene(back));
    ClickEditor(Editor::SaveCoordinates);
    ClickEditor(Editor::Right1);
    ClickEditor(Editor::SaveCoordinates);
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("river|121|40"), QStringLiteral("Лес|300|60")})));
}

}  // namespace
