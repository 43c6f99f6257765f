/*
 * Drives the real program on a virtual X screen for one test. SetUp builds the screen first, then
 * the desktop driver on its display and the program folder; a launch then joins folder and
 * display. WaitForMainWindows stores the editor and map view ids that later clicks, dialog waits
 * and scene checks rely on, so it or Start must succeed before them. Results are judged by polling
 * windows, screenshots and files. TearDown takes its screenshot while the screen is still up, then
 * ends program, driver and screen in that order.
 */
#include "e2eflow.h"

#include "polling.h"
#include "tools.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <iostream>

#ifndef ZEMLEVID_E2E_SHOTS
#define ZEMLEVID_E2E_SHOTS "."
#endif

namespace {

// Parameterised tests have slashes in their names, which would act as folder separators here.
// Suite A/Flow with test Opens/0 therefore gives A_Flow.Opens_0.png. Needs a running test, as
// current_test_info is null outside one.
QString ShotPath() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromUtf8(test->test_suite_name()) + "." + QString::fromUtf8(test->name());
    name.replace('/', '_');
    QDir().mkpath(ZEMLEVID_E2E_SHOTS);
    return QStringLiteral(ZEMLEVID_E2E_SHOTS) + "/" + name + ".png";
}

}  // namespace

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

std::string Escaped(const QByteArray& bytes) {
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xCA would otherwise reach %02X as a negative int
        // and print as FFFFFFCA.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, as \x5C, so a literal \x0D in the data cannot be
        // mistaken for a carriage return.
        if (byte >= 32 && byte < 127 && byte != '\\') {
            text += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            text += code;
        }
    }
    return text;
}

void E2eFlow::SetUp() {
    const QStringList missing = MissingTools();
    // A skip returns from SetUp at once, but TearDown still runs; the null pointers left behind
    // are what its checks are for.
    if (!missing.isEmpty()) GTEST_SKIP() << "real-window flows skipped, not installed: " << missing.join(", ").toStdString();
    if (ScreenOptions().WindowManager && QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "real-window flows skipped, not installed: openbox";
    screen_ = std::make_unique<VirtualScreen>(ScreenOptions());
    ASSERT_TRUE(screen_->Started()) << screen_->Error().toStdString();
    desktop_ = std::make_unique<Desktop>(screen_->Display());
    folder_ = std::make_unique<ProgramFolder>(ProgramFolderName());
    ASSERT_TRUE(folder_->Ready()) << "cannot copy " ZEMLEVID_PROGRAM " into a temporary folder";
}

void E2eFlow::TearDown() {
    // Null when SetUp skipped the test or the screen did not start, and then there is nothing to
    // photograph.
    if (desktop_) {
        // The last screen of every flow is kept; on failure it tells what went wrong.
        const QString shot = ShotPath();
        desktop_->Screenshot().save(shot);
        if (HasFailure()) {
            std::cerr << "Last screen: " << shot.toStdString() << "\n";
            if (program_) std::cerr << "Program output:\n" << program_->Output().toStdString() << "\n";
        }
    }
    if (program_) {
        // An early exit of the program fails the flow even when every step in the test body
        // passed.
        EXPECT_TRUE(program_->Running()) << "the program ended during the flow:\n" << program_->Output().toStdString();
    }
    // The program goes before its screen, so it does not lose its X server while still running.
    program_.reset();
    desktop_.reset();
    screen_.reset();
}

// On a second launch the new program starts before the assignment destroys, and so kills, the old
// one. The stored window ids stay as they were until WaitForMainWindows runs again.
testing::AssertionResult E2eFlow::Launch() {
    program_ = std::make_unique<RunningProgram>(*folder_, screen_->Display());
    if (!program_->Started()) return testing::AssertionFailure() << "the program did not start";
    return testing::AssertionSuccess();
}

// The map's one line names a picture that is not written to the folder. The box is found by the
// same title as the map view, so its id must not be taken for mapView_, which stays unset here.
testing::AssertionResult E2eFlow::LaunchToMissingPictureBox(WindowId& box) {
    folder_->WriteCatalogue({QStringLiteral("Карта мира")});
    folder_->WriteMap(QStringLiteral("Карта мира"), {QStringLiteral("пропавшая|10|10")});
    if (testing::AssertionResult launched = Launch(); !launched) return launched;
    // The missing picture's box comes before the main windows.
    box = desktop_->WaitForWindow(Title());
    if (!box) return testing::AssertionFailure() << "no message box came up";
    if (!WaitForFrame(box)) return testing::AssertionFailure() << "the message box got no frame";
    return testing::AssertionSuccess();
}

// ASSERT_NE needs a void function and leaves only this one, so a caller that must stop has to
// check HasFatalFailure itself.
void E2eFlow::SaveCutAs(WindowId cutter, const QString& name) const {
    Click(cutter, Cutter::Save);
    const WindowId save = WaitForDialog(QStringLiteral("Ввод имени файла"));
    ASSERT_NE(save, 0u) << "no save prompt came up";
    desktop_->Type(name);
    desktop_->Key("Return");
    const QString saved = folder_->FilePath(QStringLiteral("img/") + name + QStringLiteral(".bmp"));
    EXPECT_NE(desktop_->WaitForWindow(saved), 0u) << "the cutter's caption does not show " << saved.toStdString();
}

bool E2eFlow::WaitForFrame(WindowId window) const {
    return WaitUntil([&] { return !desktop_->FrameExtents(window).isNull(); });
}

testing::AssertionResult E2eFlow::WaitForMainWindows() {
    editor_ = desktop_->WaitForWindow(EditorTitle());
    if (!editor_) return testing::AssertionFailure() << "no window \"Редактор карт\" came up";
    mapView_ = desktop_->WaitForWindow(Title());
    if (!mapView_) return testing::AssertionFailure() << "no map view window came up";
    return testing::AssertionSuccess();
}

testing::AssertionResult E2eFlow::Start() {
    testing::AssertionResult launched = Launch();
    if (!launched) return launched;
    return WaitForMainWindows();
}

QRect E2eFlow::ClientOf(WindowId window) const {
    const std::optional<WindowPlace> place = desktop_->Place(window);
    // A window without a place gives an empty rectangle whose top left is (0, 0), so At would then
    // count from the screen's corner.
    return place ? place->Client : QRect();
}

QPoint E2eFlow::At(WindowId window, const ControlPlace& control) const {
    // With the client area at (100, 50) and a control centred on (30, 12) inside it, the screen
    // point is (130, 62).
    return ClientOf(window).topLeft() + control.Centre();
}

void E2eFlow::Click(WindowId window, const ControlPlace& control) const { desktop_->Click(At(window, control)); }

WindowId E2eFlow::WaitForDialog(const QString& title) const {
    const WindowId dialog = desktop_->WaitForWindow(title, {editor_, mapView_});
    // A dialog that does not get the keyboard is reported as 0, just like a missing one, because
    // keys typed next would go elsewhere.
    if (dialog && !desktop_->WaitForFocus(dialog)) return 0;
    return dialog;
}

testing::AssertionResult E2eFlow::ChooseInSelector(int row) const {
    // Taken before the click; afterwards the list could already be among the known windows and
    // would not count as new.
    const std::vector<WindowId> known = desktop_->WindowsOf(program_->Pid());
    ClickEditor(Editor::SelectorArrow);
    const WindowId list = desktop_->WaitForNewWindowOf(program_->Pid(), known);
    if (!list) return testing::AssertionFailure() << "the drop-down list did not open";
    // Home makes the count independent of the current choice: row 2 is Home, Down, Down, Return,
    // and row 0 needs no Down.
    desktop_->Key("Home");
    for (int i = 0; i < row; ++i) desktop_->Key("Down");
    desktop_->Key("Return");
    // Waiting for the list to close keeps it out of the screenshots that follow.
    if (!desktop_->WaitUntilGone(list)) return testing::AssertionFailure() << "the drop-down list stayed open";
    return testing::AssertionSuccess();
}

testing::AssertionResult E2eFlow::WaitForScene(const ExpectedScene& scene, QPoint backgroundAt) const {
    // Holds the latest comparison, so a timeout reports how the last screenshot differed; this
    // first text survives only if no screenshot was compared.
    testing::AssertionResult result = testing::AssertionFailure() << "no screenshot";
    WaitUntil(
        [&] {
            const QImage shot = desktop_->Screenshot();
            if (shot.isNull()) return false;
            // The background colour comes from the same screenshot, so no fixed grey is assumed;
            // backgroundAt has to lie inside the image.
            result = scene.ShownOn(shot, shot.pixel(backgroundAt));
            return bool(result);
        },
        kWaitMs, 50);
    return result;
}

testing::AssertionResult E2eFlow::WaitForMapScene(const ExpectedScene& scene) const {
    const QRect view = MapView();
    // A 200 x 200 view at (10, 10) has its bottom left at (10, 209), so the sample is (12, 207).
    // Scenes must leave that spot empty.
    return WaitForScene(scene, view.bottomLeft() + QPoint(2, -2));
}

testing::AssertionResult E2eFlow::WaitForFile(const QString& relative, const QByteArray& expected) const {
    std::optional<QByteArray> bytes;
    if (WaitUntil([&] {
            bytes = folder_->ReadBytes(relative);
            // A missing file never equals expected, so empty expected bytes match only a file that
            // exists and is empty.
            return bytes == expected;
        }))
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << relative.toStdString() << ": expected \"" << Escaped(expected) << "\", ";
    if (bytes)
        failure << "holds \"" << Escaped(*bytes) << "\"";
    else
        failure << "there is no such file";
    return failure;
}
