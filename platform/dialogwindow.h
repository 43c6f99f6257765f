#pragma once
// The window of the library's run-time dialogs: a dialog border (fixed size,
// only a close box in the caption), no owner window, and Esc does nothing,
// since none of these dialogs has a cancel button.

#include <QDialog>

class DialogWindow : public QDialog {
public:
    DialogWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
