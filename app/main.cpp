#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "lib/librarystartup.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Application::InitialisePlatform();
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
