#include "app/Unit1.h"

#include "platform/application.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QCloseEvent>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    move(210, 152);
    resize(928, 480);
    FormCreate();
}

void TForm1::FormCreate() { setWindowTitle(ToQString(Application::Title())); }

void TForm1::closeEvent(QCloseEvent* event) {
    // The map view is the main window: closing it ends the program.
    QWidget::closeEvent(event);
    if (event->isAccepted()) qApp->quit();
}
