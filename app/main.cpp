#include "windows/mapview/Unit1.h"
#include "windows/editor/Unit2.h"
#include "windows/cutter/Unit3.h"
#include "export/exportcommand.h"
#include "lib/librarystartup.h"
#include "platform/application.h"
#include "platform/blockedclose.h"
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
    Form1 = new TForm1;
    // Closing the main window ends the program even while a box is up, or a
    // map naming many missing pictures would leave no way out of its boxes;
    // unsaved moves are asked about first.
    RouteBlockedCloseRequests(Form1, EndOnBlockedCloseRequest);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    const int result = app.exec();
    delete Form3;
    delete Form2;
    delete Form1;
    return result;
}
