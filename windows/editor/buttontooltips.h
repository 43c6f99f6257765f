#pragma once
// What each button of the map editor and of the picture cutter does, shown
// when the mouse rests on it, with its key where it has one. The step
// buttons say what they move in the mode chosen.

class TForm2;
class TForm3;

void SetEditorToolTips(TForm2& editor);
void SetCutterToolTips(TForm3& cutter);
