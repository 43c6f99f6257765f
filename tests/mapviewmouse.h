#pragma once
// The map view with a few pictures on it, and a left button pressed, dragged
// and let go on it, for the tests that pick and drag pictures with the mouse.
// The including test defines QTEST_QPA_MOUSE_HANDLING before any include, so
// the events take the window system's path: the window, the widget under the
// pointer, the implicit grab while a button is down.
#ifndef QTEST_QPA_MOUSE_HANDLING
#error "define QTEST_QPA_MOUSE_HANDLING before the first include"
#endif
#include "mapworld.h"

#include <QTest>

// Map "m": lake lies on river; forest lies far out, beyond the first screen.
// Each has a colour of its own, so a drawn pixel tells whose it is.
inline void StartRiverLakeAndForest(MapWorld& world) {
    world.Picture("river.bmp", 30, 20, Qt::red);
    world.Picture("lake.bmp", 10, 10, Qt::blue);
    world.Picture("forest.bmp", 40, 40, Qt::green);
    world.Map("m", {"river|120|40", "lake|130|45", "forest|3000|2000"});
    world.Start({"m"});
}

class MapViewMouse {
protected:
    static QWidget* View() { return ProgramView()->viewport(); }

    // Presses at a client point of the map view, moves by (dx, dy) in a few
    // steps, as a hand does, and leaves the button down.
    void PressAndDrag(QPoint from, int dx, int dy) {
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        pressed_ = true;
        last_ = from;
        for (int step = 1; step <= 4; ++step) DragTo(from + QPoint(dx * step / 4, dy * step / 4));
    }
    void DragTo(QPoint to) {
        QTest::mouseMove(View(), to);
        last_ = to;
    }
    void Release() {
        QTest::mouseRelease(View(), Qt::LeftButton, {}, last_);
        pressed_ = false;
    }
    // A button that a failed check left down is let go while the windows
    // still stand.
    void ReleaseIfHeld() {
        if (pressed_) Release();
    }

    QPoint last_;  // where the pointer is now

private:
    bool pressed_ = false;
};
