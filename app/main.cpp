#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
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
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    QApplication::setWindowIcon(ProgramIcon());
    RunLibraryStartup();
    Application::SetTitle(Text1251("Землевид. Географическая карта"));
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    const int result = app.exec();
    delete Form3;
    delete Form2;
    delete Form1;
    return result;
}
