#pragma once
// The zoom keys of the map view, on a window of the program: Ctrl+minus and
// the keypad's minus zoom out a step, Ctrl+equals, Ctrl+plus and the keypad's
// plus zoom in a step, Ctrl+0 goes back to 100 %, Ctrl+9 shows the whole map.
// They work while that window is active, except while a text field has the
// keyboard: there the keys keep their meaning for the text.
//
//   InstallZoomKeys(this, view);   // in the window's constructor: its keys zoom view

class MapView;
class QWidget;

void InstallZoomKeys(QWidget* window, MapView* view);
