#pragma once
// The keys of the map editor's commands, in a window of the editor's: Ctrl+Z
// undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves every moved picture's
// coordinates, Ctrl+L aligns the selected picture to its neighbours and
// Ctrl+Shift+L the whole map, Ctrl+K turns snapping on drop on and off,
// Ctrl+Shift+S writes the map for the web, F5 loads the selected picture again, and Delete in the
// picture list deletes it (asking first). A text field with the keyboard
// keeps the keys that mean something to text.

#include <functional>

class QObject;
class QWidget;
struct EditorControls;

// What the keys run that no button of the editor runs.
struct EditorKeyCommands {
    std::function<void()> Undo;
    std::function<void()> Redo;
    std::function<void()> SaveAll;
    std::function<void()> AlignPicture;
    std::function<void()> AlignWholeMap;
    std::function<void()> TurnSnapOnDrop;
    std::function<void()> SaveForWeb;
};

// owner: the editor whose controls and commands these are; once it is gone
// the keys do nothing.
void InstallEditorShortcuts(QObject* owner, const EditorControls& controls, const EditorKeyCommands& commands,
                            QWidget* window);
