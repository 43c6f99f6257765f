#include "app/picture/tiledrag.h"

#include "app/picture/wrap32.h"

void TileDrag::Begin(Kind kind, int index, QPoint pointer) {
    kind_ = kind;
    index_ = index;
    last_ = pointer;
    moved_ = QPoint(0, 0);
}

QPoint TileDrag::Follow(QPoint pointer) {
    if (!Active()) return {};
    const QPoint step(Sub32(pointer.x(), last_.x()), Sub32(pointer.y(), last_.y()));
    last_ = pointer;
    moved_ = QPoint(Add32(moved_.x(), step.x()), Add32(moved_.y(), step.y()));
    return step;
}

QPoint TileDrag::Undo() {
    if (!Active()) return {};
    const QPoint back(Sub32(0, moved_.x()), Sub32(0, moved_.y()));
    End();
    return back;
}

void TileDrag::End() {
    kind_ = Kind::None;
    index_ = -1;
    moved_ = QPoint(0, 0);
}
