/*
 * Gives tests a throwaway program folder, byte-level file access and one shared set of program
 * windows. Paths come in as Windows-1251 and are turned into UTF-8 just before each file call. The
 * window pointers live in one file-local struct that start fills, stop clears and the accessors
 * read.
 */
#include "support/testsupport.h"

#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/cutter/picturecutter.h"
#include "platform/executable.h"
#include "platform/text1251.h"

#include <QApplication>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

TempProgramFolder::TempProgramFolder() {
    path_ = FromUtf8(dir_.path().toStdString());
    OverrideExecutablePath(path_ + "/zemlevid");
}

TempProgramFolder::~TempProgramFolder() { OverrideExecutablePath(""); }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path1251) {
    std::ifstream in(ToUtf8(path1251), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteBytes(const std::string& path1251, const std::string& bytes) {
    std::ofstream out(ToUtf8(path1251), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool Exists(const std::string& path1251) {
    struct stat info {};
    // True for a folder as well as a file.
    return stat(ToUtf8(path1251).c_str(), &info) == 0;
}

std::string HelperProcessPath() {
    const char* dir = std::getenv("ZEMLEVID_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/test_helper_process";
}

namespace {

struct ProgramWindows {
    MapView* View = nullptr;
    MapEditor* Editor = nullptr;
    PictureCutter* Cutter = nullptr;
} windows;

}  // namespace

void StartProgramWindows() {
    windows.View = new MapView;
    // View is already set while this constructor runs and Editor is still null, which is how
    // ProgramEditor recognises start-up.
    windows.Editor = new MapEditor(*windows.View);
    windows.Cutter = new PictureCutter;
    windows.Editor->SetCutter(windows.Cutter);
}

void StopProgramWindows() {
    delete windows.Cutter;
    delete windows.Editor;
    delete windows.View;
    // Nulling the pointers lets a test stop the windows itself and TearDown stop them again, since
    // deleting null does nothing.
    windows = {};
}

MapView* ProgramView() { return windows.View; }
MapEditor* ProgramEditor() {
    if (windows.Editor) return windows.Editor;
    // Start-up runs while the editor is made, and a test watching its boxes
    // reaches the editor already.
    if (!windows.View) return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<MapEditor*>(window)) return editor;
    return nullptr;
}
PictureCutter* ProgramCutter() { return windows.Cutter; }
