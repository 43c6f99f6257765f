// The program on a desktop with a window manager (openbox), where windows get
// frames, caption buttons and Alt+F4: the two windows laid out by their outer
// frames, the editor that cannot be closed, the loading balloon caught on the
// screen while a long map opens, and a picture's hint while the editor is the
// active window.

#include "e2eflow.h"
#include "polling.h"
#include "tools.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

#ifndef ZEMLEVID_E2E_SHOTS
#define ZEMLEVID_E2E_SHOTS "."
#endif

namespace {

constexpr QRgb kLime = qRgb(0, 255, 0);

class OnADesktop : public E2eFlow {
protected:
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.Size = ScreenSize();
        options.WindowManager = true;
        return options;
    }
    virtual QSize ScreenSize() const { return {1024, 768}; }

    // The screen as it is now, kept beside the flows' last screens.
    void KeepScreen(const QString& name) const {
        QDir().mkpath(ZEMLEVID_E2E_SHOTS);
        desktop_->Screenshot().save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/") + name + ".png");
    }
};

// ---- start-up layout with real frames ----

struct ScreenCase {
    const char* Name;
    QSize Size;
};

const ScreenCase kScreens[] = {{"Screen1024x768", {1024, 768}}, {"Screen1280x800", {1280, 800}}};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.Name; }

class LayoutWithFrames : public OnADesktop, public ::testing::WithParamInterface<ScreenCase> {
protected:
    QSize ScreenSize() const override { return GetParam().Size; }
};

TEST_P(LayoutWithFrames, FramesTouchAndStayWhollyOnTheScreen) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    // Wider than the map view: the horizontal scroll bar must be reachable.
    folder_->WritePicture(QStringLiteral("мир"), PatternPicture({2048, 300}, 1));
    folder_->WriteMap(QStringLiteral("Карта мира"), {QStringLiteral("мир|0|0")});
    ASSERT_TRUE(Start());
    const QSize screen = GetParam().Size;

    // Frames come with the manager's first look at a window: wait for both.
    ASSERT_TRUE(WaitUntil([&] {
        return !desktop_->FrameExtents(editor_).isNull() && !desktop_->FrameExtents(mapView_).isNull();
    })) << "the window manager drew no frames";
    const std::optional<QRect> editor = desktop_->Outer(editor_);
    const std::optional<QRect> mapView = desktop_->Outer(mapView_);
    ASSERT_TRUE(editor && mapView);
    std::cout << GetParam().Name << ": editor frame " << editor->x() << "," << editor->y() << " " << editor->width()
              << "x" << editor->height() << ", map view frame " << mapView->x() << "," << mapView->y() << " "
              << mapView->width() << "x" << mapView->height() << "\n";

    EXPECT_EQ(editor->right(), screen.width() - 1) << "the editor's frame is not flush with the right edge";
    EXPECT_EQ(editor->top(), 0);
    EXPECT_EQ(mapView->topLeft(), QPoint(0, 0));
    EXPECT_EQ(mapView->right() + 1, editor->left()) << "the frames do not touch, or overlap";
    EXPECT_EQ(mapView->height(), screen.height());
    // The client areas take the frames into account: the editor keeps its size.
    EXPECT_EQ(ClientOf(editor_).size(), QSize(307, 343));
    EXPECT_EQ(ClientOf(mapView_).bottom(), mapView->bottom() - desktop_->FrameExtents(mapView_).bottom());
    KeepScreen(QStringLiteral("Layout_%1").arg(GetParam().Name));
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutWithFrames, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- the editor stays ----

// A close request goes from the window manager to the program; this waits
// until both have handled everything sent before it. The manager handles its
// events in order: once it has changed the number of desktops, it has acted on
// the key or click before. The program then sees the check box's click after
// any close request the manager sent it.
class EditorStays : public OnADesktop {
protected:
    testing::AssertionResult SettleAfterRequest(int round) {
        RunTool("xdotool", {"set_num_desktops", QString::number(2 + round % 2)}, screen_->Display());
        if (!WaitUntil([&] {
                const ToolOutput out = RunTool("xprop", {"-root", "-notype", "_NET_NUMBER_OF_DESKTOPS"},
                                               screen_->Display());
                return QString::fromUtf8(out.Out).trimmed().endsWith(QString::number(2 + round % 2));
            }))
            return testing::AssertionFailure() << "the window manager stopped answering";
        const QRect box = ClientOf(editor_).adjusted(8, 320, 0, 0);
        const QImage before = desktop_->Screenshot().copy(QRect(box.topLeft(), QSize(17, 17)));
        desktop_->Click(box.topLeft() + QPoint(6, 8));
        if (!WaitUntil([&] { return desktop_->Screenshot().copy(QRect(box.topLeft(), QSize(17, 17))) != before; }))
            return testing::AssertionFailure() << "the editor did not take the click on its check box";
        return testing::AssertionSuccess();
    }
    bool EditorShown() const {
        const std::optional<WindowPlace> place = desktop_->Place(editor_);
        return place && place->Viewable;
    }
};

TEST_F(EditorStays, AfterAltF4AndItsCloseButton) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFrame(editor_));

    // Alt+F4 while the editor holds the keyboard.
    desktop_->Click(At(editor_, {8, 8, 33, 13}));  // on the label "Карта:": makes the editor active
    ASSERT_TRUE(desktop_->WaitForFocus(editor_));
    desktop_->Key("alt+F4");
    ASSERT_TRUE(SettleAfterRequest(0));
    EXPECT_TRUE(EditorShown()) << "Alt+F4 closed the editor";
    KeepScreen("EditorAfterAltF4");

    // The close button at the right end of the caption bar.
    const std::optional<QRect> outer = desktop_->Outer(editor_);
    ASSERT_TRUE(outer);
    const QMargins frame = desktop_->FrameExtents(editor_);
    desktop_->Click(QPoint(outer->right() - frame.top() / 2 - 1, outer->top() + frame.top() / 2));
    ASSERT_TRUE(SettleAfterRequest(1));
    EXPECT_TRUE(EditorShown()) << "the close button closed the editor";
    KeepScreen("EditorAfterCloseButton");
    EXPECT_TRUE(desktop_->WindowsTitled(EditorTitle()).size() == 1u);
}

// ---- the balloon during a long opening ----

// An 8-bit BMP, run-length encoded (RLE8): such pictures are decoded while
// the map opens. Short runs of changing colours give the decoder work.
QByteArray Rle8Picture(int width, int height, int seed) {
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            pixels.append(char(2));
            pixels.append(char((x / 2 + y + seed) % 200 + 1));
        }
        pixels.append(char(0)).append(char(0));  // end of line
    }
    pixels.append(char(0)).append(char(1));  // end of picture
    QByteArray palette;
    for (int i = 0; i < 256; ++i) {
        palette.append(char(i)).append(char(255 - i)).append(char((i * 7) % 256)).append(char(0));
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 offset = 14 + 40 + quint32(palette.size());
    out.writeRawData("BM", 2);
    out << quint32(offset + pixels.size()) << quint16(0) << quint16(0) << offset;
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(8) << quint32(1)
        << quint32(pixels.size()) << qint32(2835) << qint32(2835) << quint32(256) << quint32(0);
    out.writeRawData(palette.constData(), int(palette.size()));
    out.writeRawData(pixels.constData(), int(pixels.size()));
    return file;
}

class BusyOpening : public OnADesktop {
protected:
    // A map long enough to keep the program busy for a good second on any
    // machine, so the balloon can be watched changing: hundreds of thousands
    // of lines, since a line costs the opening only microseconds.
    void WriteLongMap(const QString& name) const {
        constexpr int kPictures = 8;
        for (int i = 0; i < kPictures; ++i)
            folder_->WriteBytes(QStringLiteral("img/rle%1.bmp").arg(i), Rle8Picture(16, 16, i));
        QStringList lines;
        for (int i = 0; i < 400000; ++i)
            lines << QStringLiteral("rle%1|%2|%3").arg(i % kPictures).arg((i * 37) % 1800).arg((i / 50) % 1500);
        folder_->WriteMap(name, lines);
    }

    // The lime balloon's picture on a screenshot, or none.
    static std::optional<QImage> Balloon(const QImage& shot) {
        QRect found;
        for (int y = 0; y < shot.height(); y += 2) {
            const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); x += 2)
                if ((row[x] & 0xFFFFFF) == (kLime & 0xFFFFFF)) found |= QRect(x, y, 1, 1);
        }
        if (found.isNull()) return std::nullopt;
        return shot.copy(found.adjusted(-4, -4, 4, 4));
    }

    // Looks at the screen until done() while the map opens; the balloon's
    // different pictures seen meanwhile. Its first picture is "Загрузка...",
    // every other one a percentage.
    std::vector<QImage> WatchBalloon(const std::function<bool()>& done, const QString& keepAs) const {
        std::vector<QImage> seen;
        bool kept = false;
        WaitUntil(
            [&] {
                const QImage shot = desktop_->Screenshot();
                if (const std::optional<QImage> balloon = Balloon(shot)) {
                    if (std::find(seen.begin(), seen.end(), *balloon) == seen.end()) {
                        seen.push_back(*balloon);
                        balloon->save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/%1_%2.png").arg(keepAs).arg(seen.size()));
                    }
                    if (!kept && seen.size() >= 2) {
                        shot.save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/") + keepAs + ".png");
                        kept = true;
                    }
                }
                return done();
            },
            240000, 5);
        return seen;
    }
};

TEST_F(BusyOpening, BalloonShowsProgressAtStartUpAndOnOpening) {
    // The balloon pictures kept are this run's only.
    QDir shots(ZEMLEVID_E2E_SHOTS);
    shots.mkpath(".");
    for (const QString& old : shots.entryList({"BalloonAtStartUp*.png", "BalloonOnOpening*.png"}, QDir::Files))
        shots.remove(old);
    folder_->WriteCatalogue({QStringLiteral("Большая"), QStringLiteral("Малая")});
    WriteLongMap(QStringLiteral("Большая"));
    ASSERT_TRUE(Launch());

    // At start-up: no other window of the program is on the screen yet.
    const std::vector<QImage> atStartUp = WatchBalloon(
        [&] { return !desktop_->WindowsTitled(EditorTitle()).empty(); }, QStringLiteral("BalloonAtStartUp"));
    EXPECT_GE(atStartUp.size(), 3u) << "the balloon was seen with " << atStartUp.size()
                                    << " texts; at least two percentages expected";
    ASSERT_TRUE(WaitForMainWindows());
    ASSERT_TRUE(WaitUntil([&] { return !Balloon(desktop_->Screenshot()); })) << "the balloon stayed";

    // Again by "Перейти (открыть)", with both windows on the screen.
    ClickEditor(Editor::OpenMap);
    ASSERT_TRUE(WaitUntil([&] { return bool(Balloon(desktop_->Screenshot())); }, kWaitMs, 5))
        << "no balloon after the open button";
    const std::vector<QImage> onOpening = WatchBalloon(
        [&] { return !Balloon(desktop_->Screenshot()); }, QStringLiteral("BalloonOnOpening"));
    EXPECT_GE(onOpening.size(), 2u) << "the balloon was seen with " << onOpening.size() << " texts";
}

// ---- outer sizes and centring ----

// A screen tall and wide enough for the cutter's 928 x 480 at 192, 124.
class OuterSizes : public OnADesktop {
protected:
    QSize ScreenSize() const override { return {1280, 1024}; }
};

TEST_F(OuterSizes, MessageBoxCentredAndCutterPlacedByTheirFrames) {
    WindowId box = 0;
    ASSERT_TRUE(LaunchToMissingPictureBox(box));
    const std::optional<QRect> boxOuter = desktop_->Outer(box);
    ASSERT_TRUE(boxOuter);
    EXPECT_EQ(boxOuter->x(), (1280 - boxOuter->width()) / 2) << "not centred by its frame";
    EXPECT_EQ(boxOuter->y(), (1024 - boxOuter->height()) / 2) << "not centred by its frame";
    ASSERT_TRUE(desktop_->WaitForFocus(box));
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(box));

    ASSERT_TRUE(WaitForMainWindows());
    ClickEditor(Editor::ShowCutter);
    const WindowId cutter = desktop_->WaitForWindow(QStringLiteral("Вырезка картинок"));
    ASSERT_NE(cutter, 0u) << "the picture cutter did not come up";
    ASSERT_TRUE(WaitForFrame(cutter));
    EXPECT_EQ(desktop_->Outer(cutter), QRect(192, 124, 928, 480));
}

// ---- a hint while the editor is active ----

TEST_F(OnADesktop, HintOverATileWhileTheEditorIsActive) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    folder_->WritePicture(QStringLiteral("река"), PatternPicture({120, 80}, 2));
    folder_->WriteMap(QStringLiteral("Карта мира"), {QStringLiteral("река|40|30")});
    ASSERT_TRUE(Start());

    // Ticking the check box makes the editor the active window.
    const QRect editor = ClientOf(editor_);
    desktop_->Click(editor.topLeft() + QPoint(14, 328));
    ASSERT_TRUE(desktop_->WaitForFocus(editor_));
    const std::vector<WindowId> known = desktop_->WindowsOf(program_->Pid());

    // Rest the mouse on the picture; the hint is a new window of the program.
    const QPoint onTile = MapView().topLeft() + QPoint(100, 70);
    RunTool("xdotool", {"mousemove", QString::number(onTile.x() - 5), QString::number(onTile.y())}, screen_->Display());
    RunTool("xdotool", {"mousemove", QString::number(onTile.x()), QString::number(onTile.y())}, screen_->Display());
    const WindowId hint = desktop_->WaitForNewWindowOf(program_->Pid(), known);
    EXPECT_NE(hint, 0u) << "no hint came up over the picture";
    const ToolOutput focus = RunTool("xdotool", {"getwindowfocus"}, screen_->Display());
    EXPECT_EQ(focus.Out.trimmed().toULong(), editor_) << "the editor lost the keyboard";
    KeepScreen("HintWhileEditorActive");
}

}  // namespace
