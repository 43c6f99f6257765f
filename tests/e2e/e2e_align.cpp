// Aligning a picture from the map view's menu on a real X server: a piece
// dropped off its place, the right button on it, «Подогнать к соседям»; the
// piece meets its neighbour; Ctrl+Z takes it back, Ctrl+Shift+Z does it
// again, Ctrl+S stores it. And with snapping on drop (Ctrl+K): the piece
// dragged near its place and let go meets its neighbour at once; Esc puts
// it where it was let go, Ctrl+Z before the drag. On a bare X server and
// under a window manager.

#include "e2eflow.h"
#include "tools.h"
#include "../support/texturedsheet.h"

#include <QDir>
#include <QThread>

#ifndef ZEMLEVID_E2E_SHOTS
#define ZEMLEVID_E2E_SHOTS "."
#endif

namespace {

const QString kMap = QStringLiteral("Пазл");
// Where the second piece belongs, and where it was dropped.
const QPoint kHome(152, 40);
const QPoint kDropped(161, 35);

class AlignFlow : public FlowOnEachScreen {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Two pieces of one sheet that overlap by 16 pixels.
        const QImage sheet = TexturedSheet(400, 300, 7).convertToFormat(QImage::Format_RGB888);
        left_ = sheet.copy(0, 0, 128, 128);
        right_ = sheet.copy(112, 0, 128, 128);
        folder_->WriteCatalogue({kMap});
        folder_->WritePicture(QStringLiteral("запад"), left_);
        folder_->WritePicture(QStringLiteral("восток"), right_);
        folder_->WriteMap(kMap, {QStringLiteral("запад|40|40"), QStringLiteral("восток|161|35")});
    }

    testing::AssertionResult FocusMapView() const {
        const QString how = GetParam().WindowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus");
        Xdotool({how, "--sync", QString::number(mapView_)});
        if (!desktop_->WaitForFocus(mapView_)) return testing::AssertionFailure() << "the map view never got the keyboard";
        return testing::AssertionSuccess();
    }
    void Xdotool(const QStringList& arguments) const { RunTool("xdotool", arguments, screen_->Display()); }

    // The western piece at its place, the eastern one painted above it at `at`.
    testing::AssertionResult EastAt(QPoint at) const {
        ExpectedScene scene(MapView());
        scene.Picture(left_, {40, 40});
        scene.Picture(right_, at);
        return WaitForScene(scene, MapView().topLeft() + QPoint(600, 300));
    }

    QImage left_;
    QImage right_;
};

TEST_P(AlignFlow, FromTheMenuThenUndoRedoAndSave) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(EastAt(kDropped));
    const std::vector<WindowId> windows = desktop_->WindowsOf(program_->Pid());

    // The right button on the eastern piece opens the menu by the pointer.
    const QPoint pointer = MapView().topLeft() + kDropped + QPoint(90, 60);
    Xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y()), "click", "3"});
    const WindowId menu = desktop_->WaitForNewWindowOf(program_->Pid(), windows);
    ASSERT_NE(menu, 0u) << "no menu after the right button";
    const std::optional<WindowPlace> place = desktop_->Place(menu);
    ASSERT_TRUE(place);
    // The menu as a person sees it, for the documentation.
    QThread::msleep(300);
    QDir().mkpath(ZEMLEVID_E2E_SHOTS);
    desktop_->Screenshot()
        .copy(QRect(MapView().topLeft(), QSize(640, 320)))
        .save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/AlignMenu_") + QString::fromLatin1(GetParam().Name) +
              QStringLiteral(".png"));
    // Its first item: «Подогнать к соседям».
    const QPoint first = place->Client.topLeft() + QPoint(40, 12);
    Xdotool({"mousemove", QString::number(first.x()), QString::number(first.y()), "click", "1"});
    EXPECT_TRUE(EastAt(kHome)) << "the piece did not come home";
    // Pending: nothing written yet.
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(kMap)),
              Lines1251({QStringLiteral("запад|40|40"), QStringLiteral("восток|161|35")}));

    ASSERT_TRUE(FocusMapView());
    desktop_->Key("ctrl+z");
    EXPECT_TRUE(EastAt(kDropped)) << "Ctrl+Z";
    desktop_->Key("ctrl+shift+z");
    EXPECT_TRUE(EastAt(kHome)) << "Ctrl+Shift+Z";
    desktop_->Key("ctrl+s");
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("запад|40|40"), QStringLiteral("восток|152|40")})));
}

TEST_P(AlignFlow, SnapOnDropThenEscUndoRedoAndSave) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(EastAt(kDropped));
    ASSERT_TRUE(FocusMapView());
    desktop_->Key("ctrl+k");
    // The eastern piece dragged by a hand from where it lies to 6, 4 off its place.
    const QPoint letGo = kHome + QPoint(6, 4);
    QPoint pointer = MapView().topLeft() + kDropped + QPoint(90, 60);
    Xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y()), "mousedown", "1"});
    const QPoint by = letGo - kDropped;
    const QPoint from = pointer;
    for (int step = 1; step <= 4; ++step) {
        pointer = from + by * step / 4;
        Xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
    }
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(EastAt(kHome)) << "the piece did not snap home";
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(kMap)),
              Lines1251({QStringLiteral("запад|40|40"), QStringLiteral("восток|161|35")}));

    desktop_->Key("Escape");
    EXPECT_TRUE(EastAt(letGo)) << "Esc";
    desktop_->Key("ctrl+z");
    EXPECT_TRUE(EastAt(kDropped)) << "Ctrl+Z";
    desktop_->Key("ctrl+shift+z");
    EXPECT_TRUE(EastAt(letGo)) << "Ctrl+Shift+Z";
    desktop_->Key("ctrl+shift+z");
    EXPECT_TRUE(EastAt(kHome)) << "Ctrl+Shift+Z twice";
    desktop_->Key("ctrl+s");
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("запад|40|40"), QStringLiteral("восток|152|40")})));
}

INSTANTIATE_TEST_SUITE_P(Screens, AlignFlow, ::testing::ValuesIn(kScreenKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
