/*
 * Builds a push button at a fixed pixel rectangle; a non-null parent owns and deletes it.
 */
#include "windows/common/placedbutton.h"

#include <QPushButton>

QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top, int width, int height) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(left, top, width, height);
    return button;
}
