#pragma once
// «Подгонять при отпускании»: while the switch is on, a picture dragged and
// let go is aligned to its neighbours at once, as «Подогнать к соседям»
// would. The snap is an undo step of its own after the drag's: Ctrl+Z once
// puts the picture where the drag left it, twice where it stood before.
// Esc right after the drop (before anything else changes the map or the
// selection) takes the snap back too. A drop with no sure place stays where
// it was let go. No box: a short note by the pointer says what happened.
// The switch lasts for the run (the program keeps no settings).

#include <QPoint>
#include <QString>
#include <functional>

class AlignCommands;
class DragHint;
class EditorUndo;
class QShortcut;
class QTimer;
class QWidget;
class ShownMap;
struct EditorControls;

class SnapOnDrop {
public:
    // takeBack: the editor's undo of one step.
    SnapOnDrop(ShownMap& map, EditorUndo& undo, AlignCommands& align, const EditorControls& controls,
               std::function<void()> takeBack);
    ~SnapOnDrop();
    SnapOnDrop(const SnapOnDrop&) = delete;
    SnapOnDrop& operator=(const SnapOnDrop&) = delete;

    // Once the editor's controls are made: Esc is listened for in both
    // windows, and the editor's buttons and picture list end a snap's turn.
    void Install(QWidget* editor, QWidget* view);

    bool On() const { return on_; }
    void SetOn(bool on);

    // A drag put picture row down somewhere else: aligned now when on.
    void Dropped(int row);
    // Esc after a snap: back to where the drag left the picture. False when
    // there is no snap to take back (anything happened since).
    bool TakeBack();
    // Something else began (a press on the map, a button): Esc no longer
    // takes the snap back, and the note goes.
    void Forget();

private:
    bool Fresh() const;
    void Note(const QString& text);
    // The picture's name for the note, cut in the middle when long.
    QString NoteName(int row) const;

    ShownMap& map_;
    EditorUndo& undo_;
    AlignCommands& align_;
    const EditorControls& controls_;
    std::function<void()> takeBack_;
    QWidget* editor_ = nullptr;
    bool on_ = false;
    // The snap Esc can take back: which picture, where it put it, and the
    // history as it stood right after.
    struct Snap {
        bool Active = false;
        int Row = -1;
        QPoint At;
        unsigned long Changes = 0;
    } last_;
    QShortcut* escInEditor_ = nullptr;
    QShortcut* escInView_ = nullptr;
    DragHint* note_ = nullptr;
    QTimer* noteTimer_ = nullptr;
};
