#pragma once
// Modal windows under a window manager. Desktops such as openbox put a
// minimise button on every window, whatever the window asks for; a modal box
// minimised there leaves the program looking frozen, since every other window
// waits for it and only the manager's window list could bring it back.

#include <QMessageBox>

// From now on, any modal window that gets minimised (a box, a dialog, the
// open-file dialog) is restored and raised at once. Call once, after the
// application object exists.
void BringBackMinimisedModalWindows();

// A platform message box (the system's plain box, the standard error box)
// centred on the screen by its outer frame, as the library's own boxes are.
// Its size is known only once it shows, so it is placed then.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
};
