/*
 * Takes Esc out of the key presses before QDialog sees it, since QDialog would answer it by
 * closing with reject().
 */
#include "platform/dialogwindow.h"

#include <QKeyEvent>

DialogWindow::DialogWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
