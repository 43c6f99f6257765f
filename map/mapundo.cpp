/*
 * Keeps two stacks of steps and plays the top one through a MapEditTarget, turned round for undo
 * and as made for redo. Recording a change empties the redo stack, whose row numbers fit only the
 * map that undo had left. An applied step passes to the other stack, unless applying it cleared
 * the history.
 */
#include "map/mapundo.h"

#include "picture/wrap32.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Positions wrap at 32 bits, so the way back does too.
QPoint Back(QPoint by) { return {Sub32(0, by.x()), Sub32(0, by.y())}; }

// current: whether the map is still the one the step was made on (a save
// inside a step may open it anew; the rest of a group is then dropped).
void Apply(const MapStep& step, bool forward, MapEditTarget& target, const std::function<bool()>& current) {
    if (const auto* move = std::get_if<MoveStep>(&step)) {
        const QPoint by = forward ? move->By : Back(move->By);
        if (move->Field)
            target.ShiftField(by);
        else
            target.ShiftPicture(move->Row, by);
        return;
    }
    if (const auto* group = std::get_if<StepGroup>(&step)) {
        const auto one = [&](const MapStep& each) {
            if (current()) Apply(each, forward, target, current);
        };
        // Row numbers hold only right after their own step, so undo runs from the last: rows added
        // as 5 and then 6 go out as 6, then 5.
        if (forward)
            std::for_each(group->Steps.begin(), group->Steps.end(), one);
        else
            std::for_each(group->Steps.rbegin(), group->Steps.rend(), one);
        return;
    }
    const auto& row = std::get<RowStep>(step);
    // Redo of an added row (true, true) and undo of a deleted one (false, false) put the row back;
    // the two mixed cases take it out.
    if (row.Added == forward)
        target.PutRowBack(row);
    else
        target.TakeRowOut(row);
}

}  // namespace

void MapUndo::RecordMove(const MoveStep& step, int runKey) {
    // A move by (0, 0) changes nothing, so the redo steps and the current run stay as they are.
    if (step.By.isNull()) return;
    redo_.clear();
    if (runKey >= 0 && runKey == runKey_ && !undo_.empty()) {
        if (auto* last = std::get_if<MoveStep>(&undo_.back());
            last && last->Field == step.Field && last->Row == step.Row) {
            last->By = QPoint(Add32(last->By.x(), step.By.x()), Add32(last->By.y(), step.By.y()));
            return;
        }
    }
    undo_.emplace_back(step);
    runKey_ = runKey;
}

void MapUndo::RecordRow(const RowStep& step) {
    redo_.clear();
    undo_.emplace_back(step);
    runKey_ = -1;
}

void MapUndo::RecordGroup(std::vector<MapStep> steps) {
    if (steps.empty()) return;
    redo_.clear();
    undo_.emplace_back(StepGroup{std::move(steps)});
    runKey_ = -1;
}

void MapUndo::Clear() {
    undo_.clear();
    redo_.clear();
    runKey_ = -1;
    ++generation_;
}

bool MapUndo::Undo(MapEditTarget& target) { return Move(undo_, redo_, false, target); }

bool MapUndo::Redo(MapEditTarget& target) { return Move(redo_, undo_, true, target); }

bool MapUndo::Move(std::vector<MapStep>& from, std::vector<MapStep>& to, bool forward, MapEditTarget& target) {
    if (from.empty()) return false;
    runKey_ = -1;
    // Taken off the stack before it is applied: the target may call Clear from inside Apply, which
    // would destroy a step still held there.
    MapStep step = std::move(from.back());
    from.pop_back();
    const unsigned generation = generation_;
    Apply(step, forward, target, [&] { return generation == generation_; });
    if (generation == generation_) to.push_back(std::move(step));
    return true;
}
