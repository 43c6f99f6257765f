#pragma once
// The program's zoom keys, on any of its windows: Ctrl+minus and the
// keypad's minus zoom out a step, Ctrl+equals, Ctrl+plus and the keypad's
// plus zoom in a step, Ctrl+0 goes back to 100 %, Ctrl+9 shows the whole.
// They work while that window is active, except while a text field has the
// keyboard: there the keys keep their meaning for the text.
//
//   InstallZoomCommands(this, {[this] { ZoomOut(); }, ...});

#include <functional>

class QWidget;

struct ZoomCommands {
    std::function<void()> Out;
    std::function<void()> In;
    std::function<void()> ActualSize;
    std::function<void()> Whole;
};

// The keys pressed in window run commands; a later call for the same
// window replaces them.
void InstallZoomCommands(QWidget* window, ZoomCommands commands);
