#pragma once
// What each button of the picture cutter does, shown when the mouse rests on it.

class PictureCutter;

void SetCutterToolTips(PictureCutter& cutter);
