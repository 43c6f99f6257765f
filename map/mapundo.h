#pragma once
// The history of changes to the current map, for undo and redo. It knows no
// window: a step is a record of what changed, and the editor applies it
// through MapEditTarget. The history is a strict stack, so the rows a step
// names are the rows of the map as it stood right after that step.

#include <QPoint>
#include <QString>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

// A move of one picture (Row) or of the whole field (Field), in map pixels.
struct MoveStep {
    bool Field = false;
    int Row = -1;
    QPoint By;
};

// A picture line added at the end or deleted at Row: what it takes to put
// the row back as it was shown.
struct RowStep {
    bool Added = false;
    int Row = -1;
    std::string Line;   // 1251, as stored
    QString Item;       // the picture list's text
    QPoint Position;    // where saving would have stored it (map coordinates)
    bool ShowHint = false;
    size_t TailAt = 0;  // the unplaced lines' place before the change
};

struct MapStep;

// Several changes made by one command (an alignment moving many pictures,
// the pieces of a cut page added as lines): undone and redone as one step,
// in reverse order and in order.
struct StepGroup {
    std::vector<MapStep> Steps;
};

struct MapStep : std::variant<MoveStep, RowStep, StepGroup> {
    using variant::variant;
};

// What undo and redo need of the editor. A row change writes the map file
// as the command did; a save may open the map anew (another program changed
// it), which clears the history from inside the call.
class MapEditTarget {
public:
    virtual ~MapEditTarget() = default;
    virtual void ShiftPicture(int row, QPoint by) = 0;
    virtual void ShiftField(QPoint by) = 0;
    virtual void PutRowBack(const RowStep& step) = 0;
    virtual void TakeRowOut(const RowStep& step) = 0;
};

class MapUndo {
public:
    // A run of presses of one step button (runKey >= 0) on the same picture
    // in the same mode adds up to one step; any other step, an undo, a redo
    // or EndRun ends the run. runKey -1: a step of its own (a drag).
    void RecordMove(const MoveStep& step, int runKey = -1);
    void RecordRow(const RowStep& step);
    // The steps of one command as one step (none: nothing is recorded).
    void RecordGroup(std::vector<MapStep> steps);
    // Something other than a step happened: the next press starts a new step.
    void EndRun() { runKey_ = -1; }
    // An opening: nothing before it can be undone any more.
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Each applies one step through target; false when there was none.
    bool Undo(MapEditTarget& target);
    bool Redo(MapEditTarget& target);

private:
    // Takes the last step of from, applies it (forward: as done, else taken
    // back) and keeps it on to, unless applying it opened the map anew.
    bool Move(std::vector<MapStep>& from, std::vector<MapStep>& to, bool forward, MapEditTarget& target);

    std::vector<MapStep> undo_;
    std::vector<MapStep> redo_;
    int runKey_ = -1;
    // Counts clearings, so that a step applied while the map was opened anew
    // is not kept.
    unsigned generation_ = 0;
};
