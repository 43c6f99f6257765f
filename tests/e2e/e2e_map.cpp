// A map on the map view: pictures at their pixels, then one picked in the
// picture list, nudged with the step buttons and its coordinates saved.

#include "e2eflow.h"

namespace {

const QString kMap = QStringLiteral("Карта мира");

class MapFlow : public E2eFlow {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_->WriteCatalogue({kMap});
    }
};

TEST_F(MapFlow, PicturesStandAtTheirPixelsLaterOnesOnTop) {
    const QImage river = PatternPicture({60, 50}, 1);
    const QImage forest = PatternPicture({80, 60}, 2);
    const QImage lake = PatternPicture({40, 30}, 3);
    const QImage bridge = PatternPicture({25, 35}, 4);
    const QImage far = PatternPicture({45, 20}, 5);
    // On Linux too a map names its pictures whatever the case of the file.
    folder_->WritePicture(QStringLiteral("River"), river);
    folder_->WritePicture(QStringLiteral("Лес"), forest);
    folder_->WritePicture(QStringLiteral("Озеро"), lake);
    folder_->WritePicture(QStringLiteral("мост"), bridge);
    folder_->WritePicture(QStringLiteral("далёкий"), far);
    folder_->WriteMap(kMap, {
                                QStringLiteral("river|120|40"),
                                QStringLiteral("Лес|150|60"),             // covers part of river
                                QStringLiteral("Озеро|-5|200"),           // sticks out to the left
                                QStringLiteral("мост|300"),               // no y: 0
                                QStringLiteral("далёкий|4294967396|400"), // 2^32 + 100: 100
                            });
    ASSERT_TRUE(Start());
    ExpectedScene scene(MapView());
    scene.Picture(river, {120, 40});
    scene.Picture(forest, {150, 60});
    scene.Picture(lake, {-5, 200});
    scene.Picture(bridge, {300, 0});
    scene.Picture(far, {100, 400});
    EXPECT_TRUE(WaitForMapScene(scene));
}

TEST_F(MapFlow, NudgedPictureSavedAsExactBytes) {
    const QImage river = PatternPicture({60, 50}, 6);
    const QImage forest = PatternPicture({80, 60}, 7);
    const QImage lake = PatternPicture({40, 30}, 8);
    folder_->WritePicture(QStringLiteral("river"), river);
    folder_->WritePicture(QStringLiteral("Лес"), forest);
    folder_->WritePicture(QStringLiteral("Озеро"), lake);
    const QString mapFile = ProgramFolder::MapFile(kMap);
    folder_->WriteMap(kMap, {QStringLiteral("river|120|40"), QStringLiteral("Лес|300|60"),
                             QStringLiteral("Озеро|10|300|старая заметка")});
    ASSERT_TRUE(Start());
    ExpectedScene opened(MapView());
    opened.Picture(river, {120, 40});
    opened.Picture(forest, {300, 60});
    opened.Picture(lake, {10, 300});
    ASSERT_TRUE(WaitForMapScene(opened));

    // The second picture: a click on the list's top row, then one row down.
    ClickEditor(Editor::FirstPicture);
    desktop_->Key("Down");
    ClickEditor(Editor::Right10);
    ClickEditor(Editor::Down100);
    ClickEditor(Editor::Left1);
    ClickEditor(Editor::Left1);
    ExpectedScene nudged(MapView());
    nudged.Picture(river, {120, 40});
    nudged.Picture(forest, {308, 160});
    nudged.Picture(lake, {10, 300});
    nudged.Nothing({300, 60, 8, 60});
    EXPECT_TRUE(WaitForMapScene(nudged));
    ClickEditor(Editor::SaveCoordinates);
    EXPECT_TRUE(WaitForFile(mapFile, Lines1251({QStringLiteral("river|120|40"), QStringLiteral("Лес|308|160"),
                                                QStringLiteral("Озеро|10|300|старая заметка")})));

    // The whole field moves on screen, but what is saved stays map coordinates.
    ClickEditor(Editor::MoveField);
    ClickEditor(Editor::Right100);
    ExpectedScene shifted(MapView());
    shifted.Picture(river, {220, 40});
    shifted.Picture(forest, {408, 160});
    shifted.Picture(lake, {110, 300});
    shifted.Nothing({10, 300, 40, 30});
    EXPECT_TRUE(WaitForMapScene(shifted));
    ClickEditor(Editor::MovePicture);
    ClickEditor(Editor::FirstPicture);
    ClickEditor(Editor::Down1);
    ClickEditor(Editor::SaveCoordinates);
    EXPECT_TRUE(WaitForFile(mapFile, Lines1251({QStringLiteral("river|120|41"), QStringLiteral("Лес|308|160"),
                                                QStringLiteral("Озеро|10|300|старая заметка")})));
    ExpectedScene saved(MapView());
    saved.Picture(river, {220, 41});
    saved.Picture(forest, {408, 160});
    saved.Picture(lake, {110, 300});
    EXPECT_TRUE(WaitForMapScene(saved));
}

}  // namespace
