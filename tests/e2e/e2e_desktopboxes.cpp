// Boxes and windows where a window manager (openbox) draws frames and offers
// to minimise everything, and the same on a bare screen: the platform's own
// boxes (the plain message, the standard error box) centred by their outer
// frames, the map view's size when start-up ends in an error, a minimised
// modal box or dialog that comes back by itself, and the cutter's button that
// brings back a minimised cutter.

#include "e2eflow.h"
#include "polling.h"
#include "tools.h"

#include <QRegularExpression>
#include <iostream>
#include <optional>

namespace {

constexpr QSize kScreen{1280, 1024};

// A coordinate beyond 64 bits stops the opening with an error, which ends
// start-up in the standard error box.
const QString kBadLine = QStringLiteral("озеро|1|-9223372036854775809");


void Report(const char* what, const QRect& outer) {
    std::cout << what << ": outer " << outer.width() << " x " << outer.height() << " at " << outer.x() << ", "
              << outer.y() << "\n";
}

class DesktopFlow : public E2eFlow {
protected:
    virtual bool WithWindowManager() const { return true; }
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.Size = kScreen;
        options.WindowManager = WithWindowManager();
        return options;
    }

    // The outer frame once the manager has drawn it and the window stands
    // still (the program may put it right once it is mapped).
    std::optional<QRect> SettledOuter(WindowId window) const {
        if (WithWindowManager() && !WaitForFrame(window))
            return std::nullopt;
        std::optional<QRect> last;
        int same = 0;
        WaitUntil(
            [&] {
                const std::optional<QRect> now = desktop_->Outer(window);
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            kWaitMs, 50);
        return last;
    }

    testing::AssertionResult CentredByFrame(WindowId window, const char* what) const {
        const std::optional<QRect> outer = SettledOuter(window);
        if (!outer) return testing::AssertionFailure() << what << ": no frame came";
        Report(what, *outer);
        const QPoint centred((kScreen.width() - outer->width()) / 2, (kScreen.height() - outer->height()) / 2);
        if (outer->topLeft() != centred)
            return testing::AssertionFailure() << what << " stands at " << outer->x() << ", " << outer->y()
                                               << " instead of " << centred.x() << ", " << centred.y();
        return testing::AssertionSuccess();
    }

    // Waits until the window manager has handled every request sent before:
    // it handles them in order, so once the number of desktops has changed,
    // it has acted on what came earlier.
    testing::AssertionResult ManagerCaughtUp() const {
        static int round = 0;
        const QString count = QString::number(2 + ++round % 2);
        RunTool("xdotool", {"set_num_desktops", count}, screen_->Display());
        if (WaitUntil([&] {
                const ToolOutput out =
                    RunTool("xprop", {"-root", "-notype", "_NET_NUMBER_OF_DESKTOPS"}, screen_->Display());
                return QString::fromUtf8(out.Out).trimmed().endsWith(count);
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the window manager stopped answering";
    }

    // Whether the frame the manager put around window is on the screen.
    bool FrameViewable(WindowId window) const {
        const QString tree = QString::fromUtf8(
            RunTool("xwininfo", {"-children", "-id", QString::number(window)}, screen_->Display()).Out);
        const QRegularExpressionMatch parent = QRegularExpression("Parent window id: (0x[0-9a-f]+)").match(tree);
        if (!parent.hasMatch()) return false;
        const ToolOutput frame = RunTool("xwininfo", {"-id", parent.captured(1)}, screen_->Display());
        return QString::fromUtf8(frame.Out).contains("IsViewable");
    }
    bool Viewable(WindowId window) const {
        const std::optional<WindowPlace> place = desktop_->Place(window);
        return place && place->Viewable;
    }

    // Minimises window as the caption's button does and waits for the
    // manager to have done it.
    testing::AssertionResult Minimise(WindowId window) const {
        RunTool("xdotool", {"windowminimize", QString::number(window)}, screen_->Display());
        return ManagerCaughtUp();
    }

    // A modal window minimised: it must be on the screen again and hold the
    // keyboard, or the program waits for a window no one sees.
    testing::AssertionResult MinimisedAndBack(WindowId window) const {
        testing::AssertionResult minimised = Minimise(window);
        if (!minimised) return minimised;
        if (!WaitUntil([&] { return Viewable(window); }))
            return testing::AssertionFailure() << "it stayed minimised";
        if (!desktop_->WaitForFocus(window)) return testing::AssertionFailure() << "it came back without the keyboard";
        return testing::AssertionSuccess();
    }
};

class OnEitherScreen : public DesktopFlow, public ::testing::WithParamInterface<ScreenKind> {
protected:
    bool WithWindowManager() const override { return GetParam().WindowManager; }
};

TEST_P(OnEitherScreen, StartUpErrorBoxCentredAndMapViewInItsCreationFrame) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    folder_->WriteMap(QStringLiteral("Карта мира"), {kBadLine});
    ASSERT_TRUE(Launch());

    const WindowId box = desktop_->WaitForWindow(Title());
    ASSERT_NE(box, 0u) << "no error box came up";
    EXPECT_TRUE(CentredByFrame(box, "standard error box"));
    ASSERT_TRUE(desktop_->WaitForFocus(box));
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(box));

    // The map view keeps the size and place it was made with, by its frame.
    const WindowId mapView = desktop_->WaitForWindow(Title());
    ASSERT_NE(mapView, 0u) << "no map view came up";
    const std::optional<QRect> outer = SettledOuter(mapView);
    ASSERT_TRUE(outer);
    Report("map view after the error", *outer);
    EXPECT_EQ(*outer, QRect(210, 152, 928, 480));
    EXPECT_TRUE(desktop_->WindowsTitled(EditorTitle()).empty()) << "the editor showed after a failed start-up";
}

TEST_P(OnEitherScreen, PlainMessageCentredByItsFrame) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    ASSERT_TRUE(Start());
    ClickEditor(Editor::AddMap);
    const WindowId dialog = WaitForDialog(Title());
    ASSERT_NE(dialog, 0u) << "no input dialog came up";
    EXPECT_TRUE(CentredByFrame(dialog, "input dialog"));

    // "OK" with the field empty.
    desktop_->Key("ctrl+a");
    desktop_->Key("BackSpace");
    desktop_->Key("Return");
    const WindowId message = desktop_->WaitForWindow(Title(), {editor_, mapView_, dialog});
    ASSERT_NE(message, 0u) << "no message about the empty field";
    EXPECT_TRUE(CentredByFrame(message, "plain message"));
    ASSERT_TRUE(desktop_->WaitForFocus(message));
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(message));
    Click(dialog, InputDialogCancel(ClientOf(dialog).size()));
    EXPECT_TRUE(desktop_->WaitUntilGone(dialog));
}

INSTANTIATE_TEST_SUITE_P(Screens, OnEitherScreen, ::testing::ValuesIn(kScreenKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

class UnderAWindowManager : public DesktopFlow {};

TEST_F(UnderAWindowManager, MinimisedBoxAndDialogComeBackAndStayUsable) {
    WindowId box = 0;
    ASSERT_TRUE(LaunchToMissingPictureBox(box));
    ASSERT_TRUE(desktop_->WaitForFocus(box));
    EXPECT_TRUE(MinimisedAndBack(box)) << "the message box";
    desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitUntilGone(box)) << "Enter did not close the box";
    ASSERT_TRUE(WaitForMainWindows());

    // The input dialog of "Добавить": typed into after it came back.
    ClickEditor(Editor::AddMap);
    const WindowId dialog = WaitForDialog(Title());
    ASSERT_NE(dialog, 0u) << "no input dialog came up";
    EXPECT_TRUE(MinimisedAndBack(dialog)) << "the input dialog";
    desktop_->Key("ctrl+a");
    desktop_->Type(QStringLiteral("Азия"));
    desktop_->Key("Return");
    EXPECT_TRUE(desktop_->WaitUntilGone(dialog));
    EXPECT_TRUE(WaitForFile(ProgramFolder::CatalogueName(),
                            Lines1251({QStringLiteral("Карта мира"), QStringLiteral("Азия")})));
}

TEST_F(UnderAWindowManager, CutterButtonBringsBackAMinimisedCutter) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    ASSERT_TRUE(Start());
    ClickEditor(Editor::ShowCutter);
    const WindowId cutter = desktop_->WaitForWindow(QStringLiteral("Вырезка картинок"));
    ASSERT_NE(cutter, 0u) << "the picture cutter did not come up";
    ASSERT_TRUE(WaitForFrame(cutter));

    ASSERT_TRUE(Minimise(cutter));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(cutter); })) << "the cutter could not be minimised";
    // The manager shrinks the frame away for a moment after the window went;
    // a click meanwhile is the manager's, and lost for the program.
    ASSERT_TRUE(WaitUntil([&] { return !FrameViewable(cutter); })) << "the cutter's frame stayed";
    ClickEditor(Editor::ShowCutter);
    EXPECT_TRUE(WaitUntil([&] { return Viewable(cutter); })) << "the cutter stayed minimised";
    EXPECT_EQ(SettledOuter(cutter), QRect(192, 124, 928, 480));
}

}  // namespace
