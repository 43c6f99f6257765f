#pragma once
// The editor's undo and redo: the history of the open map's changes, applied
// to the shown map. Row changes write the file as their commands do (once
// a step, however many rows it holds), failures told; a picture whose
// change is taken back or made again becomes the selected one, so that the
// user sees what changed.

#include "map/mapundo.h"

class ShownMap;
struct EditorControls;

class EditorUndo : private MapEditTarget {
public:
    EditorUndo(ShownMap& map, const EditorControls& controls);

    const MapUndo& History() const { return history_; }
    void RecordMove(const MoveStep& step, int runKey = -1) {
        ++changes_;
        history_.RecordMove(step, runKey);
    }
    void RecordRow(const RowStep& step) {
        ++changes_;
        history_.RecordRow(step);
    }
    void RecordGroup(std::vector<MapStep> steps) {
        ++changes_;
        history_.RecordGroup(std::move(steps));
    }
    void EndRun() { history_.EndRun(); }
    void Clear() {
        ++changes_;
        history_.Clear();
    }
    // Each takes one step back or forward; false when there was none.
    bool Undo();
    bool Redo();
    // Goes up with every change of the history: a step recorded, undone or
    // redone, a clearing. Equal figures mean nothing happened between.
    unsigned long Changes() const { return changes_; }

private:
    void ShiftPicture(int row, QPoint by) override;
    void ShiftField(QPoint by) override;
    void PutRowBack(const RowStep& step) override;
    void TakeRowOut(const RowStep& step) override;
    void Select(int row);
    // Applies one step, then writes the map once if rows changed: a group
    // of many rows is one write, and a refused write one message.
    bool Apply(bool forward);

    MapUndo history_;
    bool rowsChanged_ = false;
    unsigned long changes_ = 0;
    ShownMap& map_;
    const EditorControls& controls_;
};
