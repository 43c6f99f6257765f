#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/cutter/picturecutter.h"
#include "export/exportcommand.h"
#include "lib/librarystartup.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QIcon>

// Every window shows the program's globe; the desktop picks the size it needs.
// (Global: the icons live in the static library, and their registration
// function is global.)
static QIcon ProgramIcon() {
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/zemlevid-%1.png").arg(size));
    return icon;
}

int main(int argc, char** argv) {
    // --help, --export and a wrong command line run without a window: no
    // application object, so no display is needed; without a display the
    // windows are not even tried.
    if (const std::optional<int> status = RunCommandLineWithoutWindows(argc, argv)) return *status;
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    QApplication::setWindowIcon(ProgramIcon());
    RunLibraryStartup();
    Application::SetTitle(Text1251("Землевид. Географическая карта"));
    // The map view first: the editor shows the map on it, and its start-up
    // (the catalogue read, the first map opened) runs while it is made.
    auto* view = new MapView;
    auto* editor = new MapEditor(*view);
    auto* cutter = new PictureCutter;
    editor->SetCutter(cutter);
    view->show();
    const int result = app.exec();
    delete cutter;
    delete editor;
    delete view;
    return result;
}
