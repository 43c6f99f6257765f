// Start-up as a person sees it: where the two windows stand, the catalogue's
// names in the map selector, and a missing picture reported before the
// windows appear.

#include "e2eflow.h"

#include <optional>

namespace {

struct LayoutCase {
    const char* Name;
    std::optional<QRect> WorkArea;  // none: the whole 1024 x 768 screen
    QRect Editor;                   // client area on the screen
    QRect MapView;
};

// Only the work area's width and height count; both windows stand from the
// screen's top-left corner, also when a bar takes the left edge.
const LayoutCase kLayouts[] = {
    {"WholeScreen", std::nullopt, {717, 0, 307, 343}, {0, 0, 717, 768}},
    {"BarAtTheBottom", QRect(0, 0, 1024, 738), {717, 0, 307, 343}, {0, 0, 717, 738}},
    {"BarAtTheRight", QRect(0, 0, 980, 768), {673, 0, 307, 343}, {0, 0, 673, 768}},
    {"BarAtTheLeft", QRect(60, 0, 964, 768), {657, 0, 307, 343}, {0, 0, 657, 768}},
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.Name; }

class StartupLayout : public E2eFlow, public ::testing::WithParamInterface<LayoutCase> {
protected:
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.WorkArea = GetParam().WorkArea;
        return options;
    }
};

TEST_P(StartupLayout, EditorAtTheRightEdgeOfTheWorkAreaAndMapViewFillingTheRest) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    ASSERT_TRUE(Start());
    EXPECT_EQ(ClientOf(editor_), GetParam().Editor);
    EXPECT_EQ(ClientOf(mapView_), GetParam().MapView);
    EXPECT_EQ(desktop_->WindowsTitled(Title()).size(), 1u) << "only the map view carries the title";
    EXPECT_TRUE(desktop_->WindowsTitled(QStringLiteral("Вырезка картинок")).empty())
        << "the picture cutter waits for its button";
}

INSTANTIATE_TEST_SUITE_P(Screens, StartupLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.Name); });

class Startup : public E2eFlow {};

TEST_F(Startup, CatalogueNamesInTheSelectorOpenTheirMaps) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира"), QStringLiteral("Европа"), QStringLiteral("Азия и Океания")});
    const QImage world = PatternPicture({60, 40}, 1);
    const QImage asia = PatternPicture({50, 70}, 2);
    folder_->WritePicture(QStringLiteral("мир"), world);
    folder_->WritePicture(QStringLiteral("Азия"), asia);
    folder_->WriteMap(QStringLiteral("Карта мира"), {QStringLiteral("мир|40|30")});
    folder_->WriteMap(QStringLiteral("Азия и Океания"), {QStringLiteral("Азия|200|100")});
    ASSERT_TRUE(Start());

    // The first name of the catalogue is open when the windows appear.
    ExpectedScene first(MapView());
    first.Picture(world, {40, 30});
    first.Nothing({200, 100, 50, 70});
    EXPECT_TRUE(WaitForMapScene(first));

    // The third name, picked from the drop-down list, names its own map file.
    ASSERT_TRUE(ChooseInSelector(2));
    ClickEditor(Editor::OpenMap);
    ExpectedScene third(MapView());
    third.Picture(asia, {200, 100});
    third.Nothing({40, 30, 60, 40});
    EXPECT_TRUE(WaitForMapScene(third));

    // The second has no file yet: an empty map.
    ASSERT_TRUE(ChooseInSelector(1));
    ClickEditor(Editor::OpenMap);
    ExpectedScene second(MapView());
    second.Nothing({40, 30, 60, 40});
    second.Nothing({200, 100, 50, 70});
    EXPECT_TRUE(WaitForMapScene(second));
    EXPECT_FALSE(folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Европа"))))
        << "opening writes no map file";
}

TEST_F(Startup, MissingPictureIsReportedBeforeTheWindowsAndEnterClosesTheBox) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    const QImage world = PatternPicture({60, 40}, 3);
    const QImage forest = PatternPicture({30, 50}, 4);
    folder_->WritePicture(QStringLiteral("мир"), world);
    folder_->WritePicture(QStringLiteral("Лес"), forest);
    const QStringList lines = {QStringLiteral("мир|20|20"), QStringLiteral("пропавшая|100|20"),
                               QStringLiteral("Лес|180|20")};
    folder_->WriteMap(QStringLiteral("Карта мира"), lines);
    ASSERT_TRUE(Launch());

    // The box carries the application title, stands in the middle of the
    // screen and comes while the map loads, before the editor is shown.
    const WindowId box = desktop_->WaitForWindow(Title());
    ASSERT_NE(box, 0u) << "no message box came up";
    EXPECT_TRUE(desktop_->WindowsTitled(EditorTitle()).empty()) << "the editor showed before the map was loaded";
    const QRect client = ClientOf(box);
    EXPECT_EQ(client.x(), (1024 - client.width()) / 2);
    EXPECT_EQ(client.y(), (768 - client.height()) / 2);

    ASSERT_TRUE(desktop_->WaitForFocus(box)) << "the box never took the keyboard";
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(box)) << "Enter did not close the box";

    // Loading went on: the picture after the missing one is there, the
    // missing one's place stays empty, and nothing else was reported.
    ASSERT_TRUE(WaitForMainWindows());
    ExpectedScene scene(MapView());
    scene.Picture(world, {20, 20});
    scene.Picture(forest, {180, 20});
    scene.Nothing({82, 20, 96, 60});
    EXPECT_TRUE(WaitForMapScene(scene));
    EXPECT_EQ(desktop_->WindowsTitled(Title()).size(), 1u) << "a second message box";
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Карта мира"))), Lines1251(lines));
}

}  // namespace
