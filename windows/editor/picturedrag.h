#pragma once
// Picking and dragging on the map view: a left press selects the picture
// under it and picks it up (or, moving the whole field, the field), each
// movement of the pointer moves it through the shown map as a step button
// would, Esc puts it back, and the release makes the whole drag one undo
// step. A hint by the pointer shows the name and the position saving would
// store.

#include "picture/tiledrag.h"

#include <QPoint>

class MapView;
class ShownMap;
class EditorUndo;
class DragHint;
class QWidget;
struct EditorControls;

class PictureDrag {
public:
    PictureDrag(MapView& view, ShownMap& map, EditorUndo& undo, const EditorControls& controls, QWidget* window);

    bool Active() const { return drag_.Active(); }
    // A left press at a point of the view's visible part, the pointer's
    // moves on the screen while the button is held, the release, and Esc.
    void Pressed(QPoint clientPoint, QPoint globalPoint);
    void Dragged(QPoint globalPoint);
    // The row of the picture the drag moved and put down; -1 when it moved
    // none (the field, a click without a move).
    int Released();
    void Cancelled();
    // An opening: no drag begun before it is recorded.
    void Forget() { start_ = {}; }

private:
    void ApplyStep(TileDrag::Kind kind, QPoint step);
    void ShowHint(QPoint globalPoint);
    // Ends the drag; what Record gave.
    int End();
    void NoteStart();
    // The drag as one undo step; the row of the picture it moved, else -1.
    int Record();
    int SelectedRow() const;

    MapView& view_;
    ShownMap& map_;
    EditorUndo& undo_;
    const EditorControls& controls_;
    QWidget* window_;
    TileDrag drag_;
    // Where the dragged picture (or the field) stood when the drag began,
    // so that the whole drag becomes one step.
    struct Origin {
        bool Active = false;
        bool Field = false;
        int Row = -1;
        QPoint From;
    } start_;
    DragHint* hint_ = nullptr;
};
