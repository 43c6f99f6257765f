#pragma once
// The keys of the map editor's commands, in a window of the editor's: Ctrl+Z
// undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves the selected picture's
// coordinates, F5 loads its picture again, and Delete in the picture list
// deletes it (asking first). A text field with the keyboard keeps the keys
// that mean something to text.

class QWidget;
class MapEditor;

void InstallEditorShortcuts(MapEditor& editor, QWidget* window);
