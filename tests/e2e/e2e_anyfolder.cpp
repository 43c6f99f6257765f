// The program started from a folder whose name the 1251 code page cannot
// hold: it finds its catalogue and maps there, reports a missing picture by
// its real path, saves a cut picture into its own img and a changed map
// beside it, and makes nothing outside the folder.

#include "e2eflow.h"

#include "polling.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kMap = QStringLiteral("Карта мира");
const QString kCutterTitle = QStringLiteral("Вырезка картинок");

struct FolderCase {
    const char* Label;
    const char* NameUtf8;
};

void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.Label; }

const FolderCase kFolders[] = {
    {"LatinAccent", "josé"},
    {"Greek", "Χάρτες"},
};

class AnyFolder : public E2eFlow, public ::testing::WithParamInterface<FolderCase> {
protected:
    QString ProgramFolderName() const override { return QString::fromUtf8(GetParam().NameUtf8); }
    // The cutter's right column of buttons needs more than 1024 pixels.
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.Size = {1280, 1024};
        return options;
    }

    QStringList NamesBesideTheProgramFolder() const {
        return QDir(folder_->Parent()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Screens worth seeing are kept beside the last screens of the flows.
    void KeepScreen(const QString& what) const {
        QDir().mkpath(QStringLiteral(ZEMLEVID_E2E_SHOTS));
        desktop_->Screenshot().save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/AnyFolder_") + what + "_" +
                                    GetParam().Label + ".png");
    }
};

TEST_P(AnyFolder, CatalogueMapsAndCutPicturesLiveInTheProgramFolder) {
    folder_->WriteCatalogue({kMap});
    const QImage world = PatternPicture({60, 40}, 5);
    folder_->WritePicture(QStringLiteral("мир"), world);
    const QStringList lines = {QStringLiteral("мир|40|30"), QStringLiteral("пропавшая|200|30")};
    folder_->WriteMap(kMap, lines);
    const QImage source = PatternPicture({80, 50}, 6);
    const QString sourcePath = folder_->FilePath(QStringLiteral("снимки/Земля.bmp"));
    QDir().mkpath(QFileInfo(sourcePath).path());
    ASSERT_TRUE(source.convertToFormat(QImage::Format_RGB888).save(sourcePath, "BMP"));
    ASSERT_TRUE(Launch());

    // The catalogue's map opens at once (no prompt for a first map): its
    // missing picture is reported first, by its path inside the folder.
    const WindowId box = desktop_->WaitForWindow(Title());
    ASSERT_NE(box, 0u) << "no box for the missing picture: the map was not opened";
    ASSERT_TRUE(desktop_->WaitForFocus(box));
    KeepScreen(QStringLiteral("MissingPicture"));
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(box));
    ASSERT_TRUE(WaitForMainWindows());
    ExpectedScene opened(MapView());
    opened.Picture(world, {40, 30});
    EXPECT_TRUE(WaitForMapScene(opened));

    // The cutter's open-file dialog starts in the program folder: a name
    // relative to it finds the picture.
    ClickEditor(Editor::ShowCutter);
    const WindowId cutter = desktop_->WaitForWindow(kCutterTitle);
    ASSERT_NE(cutter, 0u) << "the picture cutter did not come up";
    const std::vector<WindowId> known = desktop_->WindowsOf(program_->Pid());
    Click(cutter, Cutter::Load);
    const WindowId open = desktop_->WaitForNewWindowOf(program_->Pid(), known);
    ASSERT_NE(open, 0u) << "no open-file dialog came up";
    ASSERT_TRUE(desktop_->WaitForFocus(open));
    desktop_->Type(QStringLiteral("снимки/Земля.bmp"));
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(open)) << "the open-file dialog stayed open";
    ExpectedScene loaded(ClientOf(cutter));
    loaded.Picture(source, {0, 0});
    EXPECT_TRUE(WaitForScene(loaded, ClientOf(cutter).topLeft() + QPoint(300, 440)));

    // Saved into the folder's own img; the caption names the real path.
    ASSERT_NO_FATAL_FAILURE(SaveCutAs(cutter, QStringLiteral("кусок")));
    const QString saved = folder_->FilePath(QStringLiteral("img/кусок.bmp"));
    std::optional<QByteArray> bytes;
    EXPECT_TRUE(WaitUntil([&] {
        bytes = folder_->ReadBytes(QStringLiteral("img/кусок.bmp"));
        return bytes && QImage::fromData(*bytes, "BMP").convertToFormat(QImage::Format_RGB32) == source;
    })) << "the cut picture is not at " << saved.toStdString();
    KeepScreen(QStringLiteral("CutterSaved"));

    // The map changed and written beside the catalogue, shown at once.
    ClickEditor(Editor::AddPicture);
    const WindowId add = WaitForDialog(QStringLiteral("Открытие картинки"));
    ASSERT_NE(add, 0u) << "no prompt for the picture's file name";
    desktop_->Type(QStringLiteral("кусок|30|630"));
    desktop_->Key("Return");
    const QStringList changed = lines + QStringList{QStringLiteral("кусок|30|630")};
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap), Lines1251(changed)));
    ExpectedScene added(MapView());
    added.Picture(world, {40, 30});
    added.Picture(source, {30, 630});  // below the cutter
    EXPECT_TRUE(WaitForMapScene(added));

    EXPECT_EQ(NamesBesideTheProgramFolder(), QStringList{QString::fromUtf8(GetParam().NameUtf8)})
        << "something was made outside the program folder";
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::CatalogueName()), Lines1251({kMap}));
}

INSTANTIATE_TEST_SUITE_P(Folders, AnyFolder, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
