// Closing the map view, the main window, ends the program with its usual
// exit code and without writing a file, also during a run of boxes: a map
// whose many lines name a missing picture brings one modal box per line, and
// Esc or Enter only moves to the next. Closed by its close button or a
// taskbar's request under a window manager (openbox), by the close request a
// window manager sends without one. On the manager's desktop the box stands above the
// loading balloon. With a move unsaved, a close request while a box is up
// brings the save question once, over that box, and «Да» saves the move.

#include "e2eflow.h"
#include "polling.h"
#include "tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <xcb/xcb.h>

#ifndef ZEMLEVID_E2E_SHOTS
#define ZEMLEVID_E2E_SHOTS "."
#endif

namespace {

constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr int kStormLines = 100000;

// A close request for window. Directly to the program, it is what a window
// manager sends when the user closes a window (WM_DELETE_WINDOW); through the
// manager (_NET_CLOSE_WINDOW to the root window), it is what a taskbar's
// "Close" asks for, and the manager passes it on.
bool SendCloseRequest(const QString& display, WindowId window, bool throughWindowManager) {
    xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return false;
    }
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    if (throughWindowManager) {
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;  // from a pager or taskbar
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return true;
}

int LimePixelsIn(const QImage& shot, const QRect& area) {
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (kLime & 0xFFFFFF)) ++count;
    return count;
}

// (Alt+F4 is no way here: while a modal box is up the keyboard stays with
// the box, whichever window of the program is clicked, so Alt+F4 closes the
// box, and the next one comes.)
enum class CloseWay { CloseButton, TaskbarClose, Request };

struct ClosingCase {
    const char* Name;
    bool WindowManager;
    CloseWay Way;
    bool Storm;  // the map view is closed during a run of boxes
};

const ClosingCase kCases[] = {
    {"CloseButtonDuringBoxes", true, CloseWay::CloseButton, true},
    {"TaskbarCloseDuringBoxes", true, CloseWay::TaskbarClose, true},
    {"CloseRequestDuringBoxesOnBareX", false, CloseWay::Request, true},
    {"CloseButtonWithoutBoxes", true, CloseWay::CloseButton, false},
    {"CloseRequestWithoutBoxesOnBareX", false, CloseWay::Request, false},
};

void PrintTo(const ClosingCase& closing, std::ostream* out) { *out << closing.Name; }

class ClosingTheMapView : public E2eFlow, public ::testing::WithParamInterface<ClosingCase> {
protected:
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.WindowManager = GetParam().WindowManager;
        return options;
    }

    WindowId NextBox(const std::vector<WindowId>& besides) const {
        std::vector<WindowId> known = besides;
        known.push_back(mapView_);
        known.push_back(editor_);
        return desktop_->WaitForWindow(Title(), known);
    }

    void KeepScreen(const QImage& shot, const QString& name) const {
        QDir().mkpath(ZEMLEVID_E2E_SHOTS);
        shot.save(QStringLiteral(ZEMLEVID_E2E_SHOTS "/") + name + ".png");
    }

    // As a person closes it: the close button at the right end of its
    // caption, a taskbar's "Close", or (with no window manager to send it)
    // the close request itself.
    testing::AssertionResult Close() const {
        switch (GetParam().Way) {
            case CloseWay::CloseButton: {
                const std::optional<QRect> outer = desktop_->Outer(mapView_);
                if (!outer) return testing::AssertionFailure() << "the map view has no frame";
                const QMargins frame = desktop_->FrameExtents(mapView_);
                desktop_->Click(QPoint(outer->right() - frame.top() / 2 - 1, outer->top() + frame.top() / 2));
                break;
            }
            case CloseWay::TaskbarClose:
            case CloseWay::Request:
                if (!SendCloseRequest(screen_->Display(), mapView_, GetParam().Way == CloseWay::TaskbarClose))
                    return testing::AssertionFailure() << "no connection to the screen";
                break;
        }
        return testing::AssertionSuccess();
    }
};

TEST_P(ClosingTheMapView, EndsTheProgramWritingNothing) {
    folder_->WriteCatalogue({QStringLiteral("Пустая"), QStringLiteral("Буря")});
    folder_->WriteMap(QStringLiteral("Пустая"), {});
    QStringList lines;
    for (int i = 0; i < kStormLines; ++i) lines << QStringLiteral("пропавшая|%1|%2").arg(i % 700).arg(i % 500);
    folder_->WriteMap(QStringLiteral("Буря"), lines);
    const std::optional<QByteArray> mapBefore = folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Буря")));
    const std::optional<QByteArray> catalogueBefore = folder_->ReadBytes(ProgramFolder::CatalogueName());
    ASSERT_TRUE(Start());

    if (GetParam().Storm) {
        ASSERT_TRUE(ChooseInSelector(1));
        ClickEditor(Editor::OpenMap);
        // One box after another: OK brings the next.
        const WindowId first = NextBox({});
        ASSERT_NE(first, 0u) << "no box came up";
        ASSERT_TRUE(desktop_->WaitForFocus(first));
        desktop_->Key("Return");
        ASSERT_TRUE(desktop_->WaitUntilGone(first));
        const WindowId second = NextBox({first});
        ASSERT_NE(second, 0u) << "no second box came up";
        ASSERT_TRUE(desktop_->WaitForFocus(second));

        // The loading balloon, which bypasses the window manager, never lies
        // over the box.
        const std::optional<QRect> box =
            GetParam().WindowManager ? desktop_->Outer(second) : std::optional<QRect>(ClientOf(second));
        ASSERT_TRUE(box);
        QImage shot;
        ASSERT_TRUE(WaitUntil([&] {
            shot = desktop_->Screenshot();
            return !shot.isNull() && LimePixelsIn(shot, *box) == 0;
        })) << LimePixelsIn(shot, *box) << " pixels of the balloon lie on the box " << testing::PrintToString(*box);
        KeepScreen(shot, QStringLiteral("BoxStorm_%1").arg(GetParam().Name));
    }

    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(Close());
    const std::optional<int> exitCode = program_->WaitForExit(kWaitMs);
    const qint64 took = elapsed.elapsed();
    ASSERT_TRUE(exitCode) << "the program is still running or crashed:\n" << program_->Output().toStdString();
    std::cout << GetParam().Name << ": ended " << took << " ms after the close\n";
    EXPECT_EQ(*exitCode, 0) << program_->Output().toStdString();
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Буря"))), mapBefore);
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::CatalogueName()), catalogueBefore);
    program_.reset();  // it has ended, as it should
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTheMapView, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A move unsaved, then a close request while a box is up: the save question
// itself (a second request right after the first) or the delete question.
enum class BoxUp { SaveQuestion, DeleteQuestion };

struct MoveCase {
    const char* Name;
    bool WindowManager;
    BoxUp Up;
};

const MoveCase kMoveCases[] = {
    {"SecondCloseOnOpenbox", true, BoxUp::SaveQuestion},
    {"SecondCloseOnBareX", false, BoxUp::SaveQuestion},
    {"CloseOverDeleteOnOpenbox", true, BoxUp::DeleteQuestion},
    {"CloseOverDeleteOnBareX", false, BoxUp::DeleteQuestion},
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.Name; }

class ClosingWithAMove : public E2eFlow, public ::testing::WithParamInterface<MoveCase> {
protected:
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.WindowManager = GetParam().WindowManager;
        return options;
    }
    // A taskbar's "Close" under the manager, the manager's own request without one.
    testing::AssertionResult Close() const {
        if (!SendCloseRequest(screen_->Display(), mapView_, GetParam().WindowManager))
            return testing::AssertionFailure() << "no connection to the screen";
        return testing::AssertionSuccess();
    }
};

TEST_P(ClosingWithAMove, AsksOnceOverTheBoxAndYesSaves) {
    const QString map = QStringLiteral("Карта");
    const QImage river = PatternPicture({60, 50}, 31);
    folder_->WriteCatalogue({map});
    folder_->WritePicture(QStringLiteral("river"), river);
    folder_->WriteMap(map, {QStringLiteral("river|120|40")});
    ASSERT_TRUE(Start());
    ClickEditor(Editor::FirstPicture);
    ClickEditor(Editor::Right10);
    ExpectedScene moved(MapView());
    moved.Picture(river, {130, 40});
    ASSERT_TRUE(WaitForScene(moved, MapView().topLeft() + QPoint(600, 300))) << "the step button did not move it";

    WindowId below = 0;
    if (GetParam().Up == BoxUp::DeleteQuestion) {
        ClickEditor(Editor::DeletePicture);
        below = desktop_->WaitForWindow(QStringLiteral("Хотите удалить?"), {mapView_, editor_});
        ASSERT_NE(below, 0u) << "no delete question";
        ASSERT_TRUE(desktop_->WaitForFocus(below));
    }
    ASSERT_TRUE(Close());
    std::vector<WindowId> known = {mapView_, editor_};
    if (below) known.push_back(below);
    const WindowId question = desktop_->WaitForWindow(Title(), known);
    ASSERT_NE(question, 0u) << "no save question:\n" << program_->Output().toStdString();
    ASSERT_TRUE(desktop_->WaitForFocus(question));
    // One more request while the question is up goes unheeded; the
    // program takes it before the key that answers.
    if (GetParam().Up == BoxUp::SaveQuestion) ASSERT_TRUE(Close());
    desktop_->Key("Return");  // «Да»

    const std::optional<int> exitCode = program_->WaitForExit(kWaitMs);
    ASSERT_TRUE(exitCode) << "the program is still running or crashed:\n" << program_->Output().toStdString();
    EXPECT_EQ(*exitCode, 0) << program_->Output().toStdString();
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(map)), Lines1251({QStringLiteral("river|130|40")}));
    program_.reset();
}

INSTANTIATE_TEST_SUITE_P(Screens, ClosingWithAMove, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
