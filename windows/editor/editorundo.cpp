/*
 * Takes steps of the map's history back or makes them again. Apply hands this object to the
 * history, which calls the private overrides to change the shown map; those that add or remove
 * rows only set rowsChanged_, and Apply then saves once.
 */
#include "windows/editor/editorundo.h"

#include "windows/editor/editorcontrols.h"
#include "windows/editor/shownmap.h"
#include "windows/mapview/picturetile.h"

#include <QListWidget>

EditorUndo::EditorUndo(ShownMap& map, const EditorControls& controls) : map_(map), controls_(controls) {}

void EditorUndo::ShiftPicture(int row, QPoint by) {
    map_.Move(row, by);
    Select(row);
}

void EditorUndo::ShiftField(QPoint by) { map_.MoveField(by); }

void EditorUndo::PutRowBack(const RowStep& step) {
    map_.InsertRow(step.Row, step.Line, step.Item, step.Position);
    // A row may have no tile, and then there is no hint setting to restore.
    if (PictureTile* tile = map_.TileOf(step.Row)) tile->SetShowHint(step.ShowHint);
    map_.SetSetAsideAt(step.TailAt);
    Select(step.Row);
    rowsChanged_ = true;
}

void EditorUndo::TakeRowOut(const RowStep& step) {
    map_.RemoveRow(step.Row);
    if (step.Added) map_.SetSetAsideAt(step.TailAt);
    rowsChanged_ = true;
}

bool EditorUndo::Undo() { return Apply(false); }

bool EditorUndo::Redo() { return Apply(true); }

bool EditorUndo::Apply(bool forward) {
    // Counted before the outcome is known, so the figure rises even when there was no step to
    // apply.
    ++changes_;
    // Cleared first, so that a flag left by a step that threw does not cause a save now.
    rowsChanged_ = false;
    const bool applied = forward ? history_.Redo(*this) : history_.Undo(*this);
    // A save that opens the map anew clears the history; the step was
    // applied whole to the shown map by then, as the file now has it.
    if (rowsChanged_) map_.SaveOrSay();
    rowsChanged_ = false;
    return applied;
}

void EditorUndo::Select(int row) {
    QListWidget* list = controls_.PictureList;
    if (row < 0 || row >= list->count()) return;
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
}
