// The map view's keys on a real X server, typed as a person types them:
// Ctrl+minus zooms out, a picture dragged there moves by map pixels, Ctrl
// with the wheel comes back to 100 % with the picture exactly where the drag
// put it;
// Ctrl+Z and Ctrl+Shift+Z take the drag back and do it again, Ctrl+Y too;
// Ctrl+S stores it. On a bare X server and under a window manager.

#include "e2eflow.h"
#include "tools.h"

namespace {

const QString kMap = QStringLiteral("Карта мира");

class KeysFlow : public FlowOnEachScreen {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_->WriteCatalogue({kMap});
        river_ = PatternPicture({60, 50}, 31);
        forest_ = PatternPicture({80, 60}, 32);
        folder_->WritePicture(QStringLiteral("river"), river_);
        folder_->WritePicture(QStringLiteral("Лес"), forest_);
        // A third picture far away: the map does not fit the view at 100 %,
        // so there is a step out.
        folder_->WritePicture(QStringLiteral("море"), PatternPicture({40, 40}, 33));
        folder_->WriteMap(kMap, {QStringLiteral("river|120|40"), QStringLiteral("Лес|300|60"),
                                 QStringLiteral("море|2000|1500")});
    }

    // The keyboard to the map view, as a click on its frame or the window
    // list gives it (a bare X server gives it to whoever asks).
    testing::AssertionResult FocusMapView() const {
        const QString how = GetParam().WindowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus");
        Xdotool({how, "--sync", QString::number(mapView_)});
        if (!desktop_->WaitForFocus(mapView_)) return testing::AssertionFailure() << "the map view never got the keyboard";
        return testing::AssertionSuccess();
    }
    void Drag(QPoint at, QPoint by) const {
        const QPoint from = MapView().topLeft() + at;
        Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            const QPoint to = from + by * step / 4;
            Xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
        }
        Xdotool({"mouseup", "1"});
    }
    void Xdotool(const QStringList& arguments) const { RunTool("xdotool", arguments, screen_->Display()); }

    // The scene with the river at its place and the forest where it stays;
    // the background is read far from the zoom's corner label.
    testing::AssertionResult RiverAt(QPoint at) const {
        ExpectedScene scene(MapView());
        scene.Picture(river_, at);
        scene.Picture(forest_, {300, 60});
        return WaitForScene(scene, MapView().topLeft() + QPoint(600, 300));
    }

    QImage river_;
    QImage forest_;
};

TEST_P(KeysFlow, ZoomOutDragZoomInUndoRedoAndSave) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RiverAt({120, 40}));
    ASSERT_TRUE(FocusMapView());

    desktop_->Key("ctrl+minus");
    // At 50 %: the river fills 60..90 x 20..45, the forest 150..190 x 30..60;
    // where the river stood at 100 % is empty now.
    ExpectedScene half(MapView());
    half.Nothing({100, 50, 40, 35});
    ASSERT_TRUE(WaitForScene(half, MapView().topLeft() + QPoint(600, 300))) << "Ctrl+minus did not zoom out";

    Drag({75, 32}, {20, 10});  // 20 x 10 view pixels: 40 x 20 map pixels
    // Ctrl with a notch of the wheel up, the pointer on the view's corner:
    // 100 % again with the map's origin kept in the corner.
    const QPoint corner = MapView().topLeft();
    Xdotool({"mousemove", QString::number(corner.x()), QString::number(corner.y()), "keydown", "ctrl", "click", "4",
             "keyup", "ctrl"});
    EXPECT_TRUE(RiverAt({160, 60})) << "back at 100 %";
    ASSERT_TRUE(FocusMapView());

    desktop_->Key("ctrl+z");
    EXPECT_TRUE(RiverAt({120, 40})) << "Ctrl+Z";
    desktop_->Key("ctrl+shift+z");
    EXPECT_TRUE(RiverAt({160, 60})) << "Ctrl+Shift+Z";
    desktop_->Key("ctrl+z");
    ASSERT_TRUE(RiverAt({120, 40}));
    desktop_->Key("ctrl+y");
    EXPECT_TRUE(RiverAt({160, 60})) << "Ctrl+Y";

    desktop_->Key("ctrl+s");
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("river|160|60"), QStringLiteral("Лес|300|60"),
                                       QStringLiteral("море|2000|1500")})));
}

INSTANTIATE_TEST_SUITE_P(Screens, KeysFlow, ::testing::ValuesIn(kScreenKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
