#pragma once
// What each control of the map editor does, shown when the mouse rests on it,
// with its key where it has one. The step buttons say what they move in the
// mode chosen.

class MapEditor;

void SetEditorToolTips(MapEditor& editor);
