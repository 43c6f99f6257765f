#include "app/Unit3.h"

#include "platform/text1251.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing only hides the window (the default for a widget that is not
    // deleted on close), so it keeps its pictures and settings.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Вырезка картинок"));
    move(192, 124);
    resize(928, 480);
}
