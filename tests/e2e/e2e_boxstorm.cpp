// A way out of a run of boxes: a map whose many lines name a missing picture
// brings one modal box per line, and Esc or Enter only moves to the next.
// Closing the map view, the main window, ends the program within seconds with
// its usual exit code and without writing a file: by its close button under a
// window manager (openbox), by the close request a window manager sends
// without one. On the manager's desktop the box stands above the balloon.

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

// What a window manager sends when the user closes a window: the
// WM_DELETE_WINDOW message of the WM_PROTOCOLS client message.
bool SendCloseRequest(const QString& display, WindowId window) {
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
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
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

struct StormCase {
    const char* Name;
    bool WindowManager;
};

const StormCase kCases[] = {{"WithWindowManager", true}, {"BareX", false}};

class BoxStorm : public E2eFlow, public ::testing::WithParamInterface<StormCase> {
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
};

TEST_P(BoxStorm, ClosingTheMapViewEndsTheProgram) {
    folder_->WriteCatalogue({QStringLiteral("Пустая"), QStringLiteral("Буря")});
    folder_->WriteMap(QStringLiteral("Пустая"), {});
    QStringList lines;
    for (int i = 0; i < kStormLines; ++i) lines << QStringLiteral("пропавшая|%1|%2").arg(i % 700).arg(i % 500);
    folder_->WriteMap(QStringLiteral("Буря"), lines);
    const std::optional<QByteArray> mapBefore = folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Буря")));
    const std::optional<QByteArray> catalogueBefore = folder_->ReadBytes(ProgramFolder::CatalogueName());
    ASSERT_TRUE(Start());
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

    // The loading balloon stays on the screen but never over the box.
    const std::optional<QRect> box = GetParam().WindowManager ? desktop_->Outer(second) : std::optional<QRect>(ClientOf(second));
    ASSERT_TRUE(box);
    QImage shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = desktop_->Screenshot();
        return !shot.isNull() && LimePixelsIn(shot, *box) == 0;
    })) << LimePixelsIn(shot, *box) << " pixels of the balloon lie on the box " << testing::PrintToString(*box);
    KeepScreen(shot, QStringLiteral("BoxStorm_%1").arg(GetParam().Name));

    // Close the map view as a person would.
    QElapsedTimer elapsed;
    elapsed.start();
    if (GetParam().WindowManager) {
        const std::optional<QRect> outer = desktop_->Outer(mapView_);
        ASSERT_TRUE(outer);
        const QMargins frame = desktop_->FrameExtents(mapView_);
        desktop_->Click(QPoint(outer->right() - frame.top() / 2 - 1, outer->top() + frame.top() / 2));
    } else {
        ASSERT_TRUE(SendCloseRequest(screen_->Display(), mapView_));
    }
    const std::optional<int> exitCode = program_->WaitForExit(kWaitMs);
    const qint64 took = elapsed.elapsed();
    ASSERT_TRUE(exitCode) << "the program is still running or crashed:\n" << program_->Output().toStdString();
    std::cout << GetParam().Name << ": ended " << took << " ms after the close request\n";
    EXPECT_EQ(*exitCode, 0) << program_->Output().toStdString();
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::MapFile(QStringLiteral("Буря"))), mapBefore);
    EXPECT_EQ(folder_->ReadBytes(ProgramFolder::CatalogueName()), catalogueBefore);
    program_.reset();  // it has ended, as it should
}

INSTANTIATE_TEST_SUITE_P(Desktops, BoxStorm, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
