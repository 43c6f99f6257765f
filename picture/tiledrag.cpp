/*
 * Begin zeroes the counters, Follow turns each pointer position into a step and adds it to moved_,
 * and Undo returns that sum negated. Without a drag, Follow and Undo give a zero step.
 */
#include "picture/tiledrag.h"

#include "picture/mapzoom.h"
#include "picture/wrap32.h"

void TileDrag::Begin(Kind kind, int index, QPoint pointer) {
    kind_ = kind;
    index_ = index;
    last_ = pointer;
    moved_ = QPoint(0, 0);
    zoom_ = 1.0;
    pointerSince_ = givenSince_ = QPoint(0, 0);
}

QPoint TileDrag::Follow(QPoint pointer, double zoom) {
    if (!Active()) return {};
    const QPoint pointerStep(Sub32(pointer.x(), last_.x()), Sub32(pointer.y(), last_.y()));
    last_ = pointer;
    QPoint step = pointerStep;
    if (zoom != 1.0 || zoom_ != 1.0) {
        if (zoom != zoom_) {
            zoom_ = zoom;
            pointerSince_ = givenSince_ = QPoint(0, 0);
        }
        pointerSince_ = QPoint(Add32(pointerSince_.x(), pointerStep.x()), Add32(pointerSince_.y(), pointerStep.y()));
        const QPoint due(MapZoom::DragDistance(pointerSince_.x(), zoom), MapZoom::DragDistance(pointerSince_.y(), zoom));
        // The step is the total due less what was already given: at zoom 2, after 4 pointer pixels
        // gave 2, another 2 make 3 due, so 1 is given.
        step = QPoint(Sub32(due.x(), givenSince_.x()), Sub32(due.y(), givenSince_.y()));
        givenSince_ = due;
    }
    moved_ = QPoint(Add32(moved_.x(), step.x()), Add32(moved_.y(), step.y()));
    return step;
}

QPoint TileDrag::Undo() {
    if (!Active()) return {};
    // Taken before End, which clears moved_.
    const QPoint back(Sub32(0, moved_.x()), Sub32(0, moved_.y()));
    End();
    return back;
}

void TileDrag::End() {
    kind_ = Kind::None;
    index_ = -1;
    moved_ = QPoint(0, 0);
}
