#pragma once
// What each control of the map editor does, shown when the mouse rests on it,
// with its key where it has one. The step buttons say what they move in the
// mode chosen.

struct EditorControls;
class QObject;

// context: the object whose life the mode's connection follows.
void SetEditorToolTips(const EditorControls& controls, QObject* context);
