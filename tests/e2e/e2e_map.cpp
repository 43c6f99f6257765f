// A map on the map view: pictures at their pixels; one picked in the
// picture list, nudged with the step buttons and its coordinates saved;
// outlines, reloading and deleting a picture.

#include "e2eflow.h"

namespace {

// Checks the map view from end to end: a test lays out picture files and a map file, starts the
// program, clicks the editor's buttons and compares the screen with an expected scene. The
// catalogue, the pictures and the map must be written before Start(), since the catalogue's one
// map is open as soon as the windows appear. Where a step is meant to be stored, the map file is
// compared too, so screen and file are checked apart. Steps within a test build on each other: the
// selection, the field's shift and drawn outlines carry over from one click to the next.
const QString kMap = QStringLiteral("Карта мира");

class MapFlow : public E2eFlow {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be checked here before folder_ is used.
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
    // Added in the map file's order, which matters for the first two: river spans x 120..179, y
    // 40..89 and forest starts at 150, 60, so they share 30 x 30 pixels where forest must show.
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
    // From 300, 60: x goes +10, -1, -1 to 308 and y goes +100 to 160.
    ClickEditor(Editor::Right10);
    ClickEditor(Editor::Down100);
    ClickEditor(Editor::Left1);
    ClickEditor(Editor::Left1);
    ExpectedScene nudged(MapView());
    nudged.Picture(river, {120, 40});
    nudged.Picture(forest, {308, 160});
    nudged.Picture(lake, {10, 300});
    // The left 8 columns of forest's old place. Its new place starts at y 160, so pixels left here
    // would mean the old image was not cleared.
    nudged.Nothing({300, 60, 8, 60});
    EXPECT_TRUE(WaitForMapScene(nudged));
    ClickEditor(Editor::SaveCoordinates);
    // The lake's fourth field has to come through the save unchanged, although another picture was
    // the one moved.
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
    // Back to moving one picture; otherwise the next step would shift the field again instead of
    // changing river's y.
    ClickEditor(Editor::MovePicture);
    ClickEditor(Editor::FirstPicture);
    ClickEditor(Editor::Down1);
    ClickEditor(Editor::SaveCoordinates);
    // River is drawn at x 220 but stored as 120, because the field's shift of 100 is left out. The
    // step down makes this content differ from the previous save, so the wait cannot be met by the
    // old file.
    EXPECT_TRUE(WaitForFile(mapFile, Lines1251({QStringLiteral("river|120|41"), QStringLiteral("Лес|308|160"),
                                                QStringLiteral("Озеро|10|300|старая заметка")})));
    // Saving does not reset the field's shift: river stays at 120 + 100 and only its y has
    // changed.
    ExpectedScene saved(MapView());
    saved.Picture(river, {220, 41});
    saved.Picture(forest, {408, 160});
    saved.Picture(lake, {110, 300});
    EXPECT_TRUE(WaitForMapScene(saved));
}

// The picture with a one-pixel red frame on its outer border.
QImage Outlined(QImage picture) {
    // The picture is taken by value and setPixel detaches shared pixels, so the caller's image
    // stays unframed and can still be expected after a reload.
    const QRgb red = qRgb(255, 0, 0);
    for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, 0, red);
        picture.setPixel(x, picture.height() - 1, red);
    }
    // The corners are painted by both loops, in the same colour.
    for (int y = 0; y < picture.height(); ++y) {
        picture.setPixel(0, y, red);
        picture.setPixel(picture.width() - 1, y, red);
    }
    return picture;
}

TEST_F(MapFlow, PicturesOutlinedReloadedAndDeleted) {
    const QImage river = PatternPicture({60, 50}, 10);
    const QImage forest = PatternPicture({80, 60}, 11);
    const QImage lake = PatternPicture({40, 30}, 12);
    folder_->WritePicture(QStringLiteral("river"), river);
    folder_->WritePicture(QStringLiteral("Лес"), forest);
    folder_->WritePicture(QStringLiteral("Озеро"), lake);
    folder_->WriteMap(kMap, {QStringLiteral("river|120|40"), QStringLiteral("Лес|300|60"), QStringLiteral("Озеро|10|300")});
    ASSERT_TRUE(Start());

    ClickEditor(Editor::FirstPicture);
    ClickEditor(Editor::Outline);
    ExpectedScene one(MapView());
    one.Picture(Outlined(river), {120, 40});
    one.Picture(forest, {300, 60});
    one.Picture(lake, {10, 300});
    EXPECT_TRUE(WaitForMapScene(one));

    ClickEditor(Editor::OutlineAll);
    // River is outlined for the second time here and must look the same: the frame replaces the
    // border pixels and does not grow inwards.
    ExpectedScene all(MapView());
    all.Picture(Outlined(river), {120, 40});
    all.Picture(Outlined(forest), {300, 60});
    all.Picture(Outlined(lake), {10, 300});
    EXPECT_TRUE(WaitForMapScene(all));

    // The frame lives only in memory: reloading the file takes it away.
    ClickEditor(Editor::ReloadPicture);
    // River is still the selected picture, so only it is read again; the other two keep their
    // frames.
    ExpectedScene reloaded(MapView());
    reloaded.Picture(river, {120, 40});
    reloaded.Picture(Outlined(forest), {300, 60});
    reloaded.Picture(Outlined(lake), {10, 300});
    EXPECT_TRUE(WaitForMapScene(reloaded));

    ClickEditor(Editor::SecondPicture);
    ClickEditor(Editor::DeletePicture);
    const WindowId box = WaitForDialog(QStringLiteral("Хотите удалить?"));
    ASSERT_NE(box, 0u) << "no question came up";
    // Button 0 of the two confirms the question; the deletion checked below depends on it.
    Click(box, MessageBoxButton(ClientOf(box).size(), 2, 0));
    // Deleting writes the map file by itself, with no click on SaveCoordinates.
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap),
                            Lines1251({QStringLiteral("river|120|40"), QStringLiteral("Озеро|10|300")})));
    ExpectedScene deleted(MapView());
    deleted.Picture(river, {120, 40});
    // The lake still has its frame, which shows that deleting a neighbour does not reload the
    // remaining pictures from their files.
    deleted.Picture(Outlined(lake), {10, 300});
    deleted.Nothing({300, 60, 80, 60});
    EXPECT_TRUE(WaitForMapScene(deleted));
    EXPECT_TRUE(folder_->ReadBytes(QStringLiteral("img/Лес.bmp"))) << "the picture file stays";
}

}  // namespace
