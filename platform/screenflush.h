#pragma once
// Showing a window's picture at once, for a caller that then keeps the
// user-interface thread busy: Qt paints a newly shown window only after its
// first expose event has been handled, which such a caller never lets happen.

class QWidget;

// Shows window and returns once its present picture is on the screen. Waits
// for the server to map the window, without handling any event: no user input
// and no command runs meanwhile.
void ShowOnScreenNow(QWidget* window);
