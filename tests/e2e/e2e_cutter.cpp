// The picture cutter: a BMP loaded through the open-file dialog, cut with
// the edge buttons, saved into img under a typed name, and then placed on a
// map through "Добавить" like any other picture.

#include "e2eflow.h"

#include "polling.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kMap = QStringLiteral("Карта мира");
const QString kCutterTitle = QStringLiteral("Вырезка картинок");

class CutterFlow : public E2eFlow {
protected:
    // The cutter opens at 192, 124 with a width of 928: on a 1024-pixel
    // screen its right column of edge buttons lies beyond the edge, and
    // without a window manager it cannot be dragged back. A wider screen.
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.Size = {1280, 1024};
        return options;
    }

    // The cutter's client area; its controls start at x 704, so its lower
    // left holds nothing but the cut picture's background.
    QPoint CutterBackground() const { return ClientOf(cutter_).topLeft() + QPoint(300, 440); }

    WindowId cutter_ = 0;
};

// A BMP as a file: the signature, and the size in its header is the file's.
testing::AssertionResult IsWholeBmp(const QByteArray& bytes) {
    if (bytes.size() < 54 || !bytes.startsWith("BM")) return testing::AssertionFailure() << "no BMP signature";
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + 2);
    if (size != quint32(bytes.size()))
        return testing::AssertionFailure() << "header says " << size << " bytes, the file has " << bytes.size();
    return testing::AssertionSuccess();
}

TEST_F(CutterFlow, CutPictureSavedIntoImgOpensOnAMap) {
    folder_->WriteCatalogue({kMap});
    const QImage source = PatternPicture({120, 90}, 9);
    // Outside the program folder's img, under a Cyrillic name, as a user's file.
    const QString sourcePath = folder_->FilePath(QStringLiteral("снимки/Земля.bmp"));
    QDir().mkpath(QFileInfo(sourcePath).path());
    ASSERT_TRUE(source.convertToFormat(QImage::Format_RGB888).save(sourcePath, "BMP"));
    ASSERT_TRUE(Start());

    ClickEditor(Editor::ShowCutter);
    cutter_ = desktop_->WaitForWindow(kCutterTitle);
    ASSERT_NE(cutter_, 0u) << "the picture cutter did not come up";
    EXPECT_EQ(ClientOf(cutter_), QRect(192, 124, 928, 480));

    // "Загрузить...": the path typed into the dialog's file name field.
    const std::vector<WindowId> known = desktop_->WindowsOf(program_->Pid());
    Click(cutter_, Cutter::Load);
    const WindowId open = desktop_->WaitForNewWindowOf(program_->Pid(), known);
    ASSERT_NE(open, 0u) << "no open-file dialog came up";
    ASSERT_TRUE(desktop_->WaitForFocus(open));
    desktop_->Type(sourcePath);
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(open)) << "the open-file dialog stayed open";
    ExpectedScene loaded(ClientOf(cutter_));
    loaded.Picture(source, {0, 0});
    EXPECT_TRUE(WaitForScene(loaded, CutterBackground()));

    // Every edge in, and the right one out again by one pixel.
    Click(cutter_, Cutter::LeftIn10);
    Click(cutter_, Cutter::TopIn1);
    Click(cutter_, Cutter::TopIn1);
    Click(cutter_, Cutter::RightIn10);
    Click(cutter_, Cutter::BottomIn1);
    Click(cutter_, Cutter::BottomIn1);
    Click(cutter_, Cutter::BottomIn1);
    Click(cutter_, Cutter::RightOut1);
    const QImage cut = source.copy(10, 2, 101, 85);
    ExpectedScene cutScene(ClientOf(cutter_));
    cutScene.Picture(cut, {0, 0});
    EXPECT_TRUE(WaitForScene(cutScene, CutterBackground()));

    // "Сохранить...": a short name goes into img, which does not exist yet.
    ASSERT_NO_FATAL_FAILURE(SaveCutAs(cutter_, QStringLiteral("кусок")));
    const QString saved = folder_->FilePath(QStringLiteral("img/кусок.bmp"));
    std::optional<QByteArray> bytes;
    ASSERT_TRUE(WaitUntil([&] {
        bytes = folder_->ReadBytes(QStringLiteral("img/кусок.bmp"));
        return bytes && IsWholeBmp(*bytes);
    })) << "no whole BMP at " << saved.toStdString();
    const QImage written = QImage::fromData(*bytes, "BMP").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(written, cut) << "the saved picture is not the cut-out";

    // The new picture on the map: added by name and place, written to the
    // map file, shown at once, and shown again when the map is opened anew.
    ClickEditor(Editor::AddPicture);
    const WindowId add = WaitForDialog(QStringLiteral("Открытие картинки"));
    ASSERT_NE(add, 0u) << "no prompt for the picture's file name";
    desktop_->Type(QStringLiteral("кусок|30|630"));
    desktop_->Key("Return");
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap), Lines1251({QStringLiteral("кусок|30|630")})));
    ExpectedScene onMap(MapView());
    onMap.Picture(cut, {30, 630});
    EXPECT_TRUE(WaitForMapScene(onMap));

    // Moved away unsaved (the one step button the cutter leaves uncovered),
    // then, answering «Нет» to saving the move, back where the file has it.
    ClickEditor(Editor::FirstPicture);
    ClickEditor(Editor::Up1000);
    ExpectedScene movedAway(MapView());
    movedAway.Nothing({30, 630, 101, 85});
    EXPECT_TRUE(WaitForMapScene(movedAway));
    ClickEditor(Editor::OpenMap);
    const WindowId question = WaitForDialog(Title());
    ASSERT_NE(question, 0u) << "no question about the unsaved move";
    Click(question, MessageBoxButton(ClientOf(question).size(), 3, 1));
    EXPECT_TRUE(desktop_->WaitUntilGone(question));
    EXPECT_TRUE(WaitForMapScene(onMap));
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap), Lines1251({QStringLiteral("кусок|30|630")})));
}

}  // namespace
