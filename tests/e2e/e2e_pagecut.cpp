// A scanned page cut into pieces onto the open map, as a person does it:
// «Вырезка картинок...», «Загрузить...» with a JPEG page, «Нарезать
// страницу...», the pieces' name, Enter. The map shows the four pieces where
// the page had them, right of the map's picture, and the map file holds
// their lines. Bare and under openbox; and the cutter wholly on a
// 1024 x 768 screen.

#include "e2eflow.h"

#include "polling.h"

#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace {

const QString kMap = QStringLiteral("Карта мира");
const QString kCutterTitle = QStringLiteral("Вырезка картинок");

class PageCutFlow : public FlowOnEachScreen {
protected:
    // Tall enough for the map's pieces to show below the cutter, which
    // stands over the map view's upper part.
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options = FlowOnEachScreen::ScreenOptions();
        options.Size = {1280, 1024};
        return options;
    }
};

TEST_P(PageCutFlow, JpegPageCutIntoFourPiecesOnTheMap) {
    folder_->WriteCatalogue({kMap});
    folder_->WritePicture(QStringLiteral("угол"), PatternPicture({40, 30}, 3));
    folder_->WriteMap(kMap, {QStringLiteral("угол|0|640")});
    // A scan as archives give them: a JPEG outside the program folder.
    const QString pagePath = folder_->Parent() + QStringLiteral("/сканы/атлас 1689.jpg");
    QDir().mkpath(QFileInfo(pagePath).path());
    ASSERT_TRUE(PatternPicture({400, 240}, 5).save(pagePath, "JPG", 95));
    ASSERT_TRUE(Start());

    int actions = 0;
    ClickEditor(Editor::ShowCutter);
    ++actions;
    const WindowId cutter = desktop_->WaitForWindow(kCutterTitle);
    ASSERT_NE(cutter, 0u) << "the picture cutter did not come up";
    if (GetParam().WindowManager) ASSERT_TRUE(WaitForFrame(cutter));

    const std::vector<WindowId> known = desktop_->WindowsOf(program_->Pid());
    Click(cutter, Cutter::Load);
    ++actions;
    const WindowId open = desktop_->WaitForNewWindowOf(program_->Pid(), known);
    ASSERT_NE(open, 0u) << "no open-file dialog came up";
    ASSERT_TRUE(desktop_->WaitForFocus(open));
    desktop_->Type(pagePath);
    desktop_->Key("Return");
    actions += 2;
    ASSERT_TRUE(desktop_->WaitUntilGone(open)) << "the open-file dialog stayed open";
    // The title names the page once it is loaded.
    ASSERT_NE(desktop_->WaitForWindow(pagePath), 0u) << "the cutter's title does not show the page";

    Click(cutter, Cutter::CutWholePage);
    ++actions;
    const WindowId dialog = WaitForDialog(QStringLiteral("Нарезать страницу"));
    ASSERT_NE(dialog, 0u) << "no page cut dialog came up";
    ASSERT_TRUE(desktop_->WaitForFocus(dialog));
    // Two rows and two columns are offered; the name is typed over the page's.
    desktop_->Type(QStringLiteral("атлас"));
    desktop_->Key("Return");
    actions += 2;
    ASSERT_TRUE(desktop_->WaitUntilGone(dialog)) << "the page cut dialog stayed open";

    const QStringList lines = {QStringLiteral("угол|0|640"), QStringLiteral("атлас-1-1|40|640"),
                               QStringLiteral("атлас-1-2|240|640"), QStringLiteral("атлас-2-1|40|760"),
                               QStringLiteral("атлас-2-2|240|760")};
    EXPECT_TRUE(WaitForFile(ProgramFolder::MapFile(kMap), Lines1251(lines)));
    ExpectedScene onMap(MapView());
    onMap.Picture(PatternPicture({40, 30}, 3), {0, 640});
    const QPoint places[] = {{40, 640}, {240, 640}, {40, 760}, {240, 760}};
    const char* names[] = {"атлас-1-1", "атлас-1-2", "атлас-2-1", "атлас-2-2"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<QByteArray> bytes =
            folder_->ReadBytes(QStringLiteral("img/") + QString::fromUtf8(names[i]) + QStringLiteral(".bmp"));
        ASSERT_TRUE(bytes) << names[i] << " was not written";
        const QImage piece = QImage::fromData(*bytes, "BMP").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(piece.size(), QSize(200, 120)) << names[i];
        onMap.Picture(piece, places[i]);
    }
    EXPECT_TRUE(WaitForMapScene(onMap));
    std::cout << "A person's actions for the page cut onto the map: " << actions << "\n";
}

INSTANTIATE_TEST_SUITE_P(Screens, PageCutFlow, ::testing::ValuesIn(kScreenKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

// On a 1024 x 768 screen the cutter opens wholly on it, its buttons reachable.
class SmallScreenCutter : public FlowOnEachScreen {};

TEST_P(SmallScreenCutter, OpensWhollyOnTheScreen) {
    folder_->WriteCatalogue({kMap});
    ASSERT_TRUE(Start());
    ClickEditor(Editor::ShowCutter);
    const WindowId cutter = desktop_->WaitForWindow(kCutterTitle);
    ASSERT_NE(cutter, 0u) << "the picture cutter did not come up";
    const QRect screen(QPoint(0, 0), QSize(1024, 768));
    QRect outer;
    if (GetParam().WindowManager) {
        ASSERT_TRUE(WaitForFrame(cutter));
        EXPECT_TRUE(WaitUntil([&] {
            outer = desktop_->Outer(cutter).value_or(QRect());
            return screen.contains(outer);
        })) << "the cutter's frame " << outer.x() << ", " << outer.y() << ", " << outer.width() << " x " << outer.height();
    } else {
        EXPECT_TRUE(WaitUntil([&] {
            outer = ClientOf(cutter);
            return screen.contains(outer);
        })) << "the cutter at " << outer.x() << ", " << outer.y() << ", " << outer.width() << " x " << outer.height();
    }
    std::cout << "The cutter on 1024 x 768: " << outer.x() << ", " << outer.y() << ", " << outer.width() << " x "
              << outer.height() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenCutter, ::testing::ValuesIn(kScreenKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
