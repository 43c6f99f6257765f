#pragma once
// The fixture of every flow: its own screen, a fresh program folder with a
// copy of the program, and the steps a person takes with the program's
// windows. Without Xvfb or xdotool the flows are skipped.

#include "controls.h"
#include "desktop.h"
#include "programfolder.h"
#include "runningprogram.h"
#include "scene.h"
#include "virtualscreen.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class E2eFlow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual VirtualScreen::Options ScreenOptions() const { return {}; }
    // The program folder's own name; none: the temporary folder itself.
    virtual QString ProgramFolderName() const { return {}; }

    static QString Title() { return QStringLiteral("Землевид. Географическая карта"); }
    static QString EditorTitle() { return QStringLiteral("Редактор карт"); }

    // Starts the program and waits until the editor and the map view are shown.
    testing::AssertionResult Start();
    // Starts the program without waiting for its windows (a dialog may come first).
    testing::AssertionResult Launch();
    // Waits for the editor and the map view after a launch.
    testing::AssertionResult WaitForMainWindows();

    // Writes a catalogue of one map whose only picture is missing, starts the
    // program and waits for the message box about the picture, framed by the
    // window manager; box is that window.
    testing::AssertionResult LaunchToMissingPictureBox(WindowId& box);
    // Waits until the window manager has drawn window's frame.
    bool WaitForFrame(WindowId window) const;

    // Saves the cutter's picture under name (no extension) through its
    // "Сохранить..." prompt, and checks that the caption then names the file
    // in img/ it went to.
    void SaveCutAs(WindowId cutter, const QString& name) const;

    // Screen rectangles of client areas, and screen points of controls.
    QRect ClientOf(WindowId window) const;
    QRect MapView() const { return ClientOf(mapView_); }
    QPoint At(WindowId window, const ControlPlace& control) const;
    void Click(WindowId window, const ControlPlace& control) const;
    void ClickEditor(const ControlPlace& control) const { Click(editor_, control); }

    // A new window of the program titled title, once it holds the keyboard.
    WindowId WaitForDialog(const QString& title) const;
    // Opens the map selector's drop-down list and picks row (from 0) with
    // the keyboard.
    testing::AssertionResult ChooseInSelector(int row) const;

    // Polls screenshots until scene shows; the background is read at
    // backgroundAt (screen), a place where nothing is drawn.
    testing::AssertionResult WaitForScene(const ExpectedScene& scene, QPoint backgroundAt) const;
    // Same, with the map view's bottom-left corner as the empty place.
    testing::AssertionResult WaitForMapScene(const ExpectedScene& scene) const;
    // Polls a file of the program folder until it holds exactly expected.
    testing::AssertionResult WaitForFile(const QString& relative, const QByteArray& expected) const;

    std::unique_ptr<VirtualScreen> screen_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<RunningProgram> program_;
    WindowId editor_ = 0;
    WindowId mapView_ = 0;
};

// The two screens a flow that must hold on both runs on: a window manager
// drawing frames, and a bare X server.
struct ScreenKind {
    const char* Name;
    bool WindowManager;
};
inline constexpr ScreenKind kScreenKinds[] = {{"Openbox", true}, {"BareX", false}};
inline void PrintTo(const ScreenKind& kind, std::ostream* out) { *out << kind.Name; }

// A flow run on each of the screens above (INSTANTIATE_TEST_SUITE_P over kScreenKinds).
class FlowOnEachScreen : public E2eFlow, public ::testing::WithParamInterface<ScreenKind> {
protected:
    VirtualScreen::Options ScreenOptions() const override {
        VirtualScreen::Options options;
        options.WindowManager = GetParam().WindowManager;
        return options;
    }
};

// Rectangles in failure messages as x, y, width x height.
void PrintTo(const QRect& rect, std::ostream* out);

// Bytes as text for a failure message: printable ASCII as is, the rest as \xNN.
std::string Escaped(const QByteArray& bytes);
