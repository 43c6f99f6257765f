/*
 * Turns presses, pointer moves and releases on the map view into moves of a picture or the field,
 * with one undo record for a drag. Pressed picks the target and notes where it stands; Dragged
 * moves it step by step through the shown map. End, reached from a release, Esc, a new press or a
 * lost selection, compares the present place with the noted one and records the difference. drag_
 * follows the pointer while start_ serves undo, so the record does not depend on the steps
 * between.
 */
#include "windows/editor/picturedrag.h"

#include "windows/editor/draghint.h"
#include "windows/editor/editorcontrols.h"
#include "windows/editor/editorundo.h"
#include "windows/editor/shownmap.h"
#include "windows/common/listselection.h"
#include "windows/mapview/mapview.h"
#include "picture/wrap32.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QFontMetrics>
#include <QListWidget>

namespace {

// A name of megabytes must not make a hint wider than the screen.
constexpr int kHintNameWidth = 400;

}  // namespace

PictureDrag::PictureDrag(MapView& view, ShownMap& map, EditorUndo& undo, const EditorControls& controls,
                         QWidget* window)
    : view_(view), map_(map), undo_(undo), controls_(controls), window_(window) {}

int PictureDrag::SelectedRow() const { return SelectedIndex(controls_.PictureList); }

void PictureDrag::Pressed(QPoint clientPoint, QPoint globalPoint) {
    // Closes a drag still open from before, so that its move is recorded before NoteStart
    // overwrites start_.
    End();
    const int picked = map_.RowAt(clientPoint);
    if (picked >= 0) {
        // As a click on the item would: it becomes the one selected item.
        controls_.PictureList->setCurrentRow(picked);
        controls_.PictureList->scrollToItem(controls_.PictureList->item(picked));
    }
    if (controls_.MoveWhat->ItemIndex() == 0) {
        // Nothing is picked up from empty map.
        if (picked >= 0) {
            drag_.Begin(TileDrag::Kind::Picture, picked, globalPoint);
            view_.DrawOnTop(map_.TileOf(picked));
        }
    } else {
        // The row is not what moves here; ShowHint uses it to show the selected picture's
        // position.
        drag_.Begin(TileDrag::Kind::Field, SelectedRow(), globalPoint);
    }
    NoteStart();
}

void PictureDrag::Dragged(QPoint globalPoint) {
    if (!drag_.Active()) return;
    ApplyStep(drag_.What(), drag_.Follow(globalPoint, view_.Zoom()));
    // ApplyStep may have ended the drag and hidden the hint, which must not come back then.
    if (drag_.Active()) ShowHint(globalPoint);
}

int PictureDrag::Released() { return End(); }

void PictureDrag::Cancelled() {
    if (!drag_.Active()) return;
    const TileDrag::Kind kind = drag_.What();
    const int index = drag_.Index();
    const QPoint back = drag_.Undo();
    // Undo ended the drag; the picture goes back only while it is still the one selected.
    if (kind == TileDrag::Kind::Field)
        map_.MoveField(back);
    else if (SelectedRow() == index)
        map_.Move(SelectedRow(), back);
    // Records what is left of the move: (0, 0) for a picture back at its start, the whole distance
    // when another row was selected meanwhile.
    End();
}

void PictureDrag::ApplyStep(TileDrag::Kind kind, QPoint step) {
    if (kind == TileDrag::Kind::Field) {
        if (!step.isNull()) map_.MoveField(step);
        return;
    }
    // The drag follows its picture only while that picture stays selected.
    const int i = drag_.Index();
    if (SelectedRow() != i || !map_.TileOf(i)) {
        End();
        return;
    }
    if (!step.isNull()) map_.Move(i, step);
}

void PictureDrag::ShowHint(QPoint globalPoint) {
    const int i = drag_.Index();
    // The field can be dragged with no picture selected, and then there is no position to show.
    if (!map_.TileOf(i)) {
        if (hint_) hint_->hide();
        return;
    }
    if (!hint_) hint_ = new DragHint(window_);
    const QPoint saved = map_.Model().Position(size_t(i));
    // The name that saving would store with the position.
    const QString name = QFontMetrics(hint_->font())
                             .elidedText(ToQString(map_.Model().PictureName(size_t(i))), Qt::ElideMiddle, kHintNameWidth);
    hint_->ShowAt(QStringLiteral("%1\nx = %2, y = %3").arg(name).arg(saved.x()).arg(saved.y()), globalPoint);
}

int PictureDrag::End() {
    const int moved = Record();
    drag_.End();
    view_.DrawOnTop(nullptr);
    if (hint_) hint_->hide();
    return moved;
}

void PictureDrag::NoteStart() {
    undo_.EndRun();
    start_ = {};
    if (!drag_.Active()) return;
    start_.Field = drag_.What() == TileDrag::Kind::Field;
    if (start_.Field) {
        start_.From = map_.Model().Field();
    } else {
        // start_ stays inactive here, so Record adds no undo step.
        if (!map_.TileOf(drag_.Index())) return;
        start_.Row = drag_.Index();
        start_.From = map_.Model().Position(size_t(start_.Row));
    }
    start_.Active = true;
}

int PictureDrag::Record() {
    if (!start_.Active) return -1;
    // Cleared first, so that a second End, as when a lost selection ended the drag before the
    // release, records nothing and returns -1.
    start_.Active = false;
    QPoint now = map_.Model().Field();
    if (!start_.Field) {
        if (!map_.TileOf(start_.Row)) return -1;
        now = map_.Model().Position(size_t(start_.Row));
    }
    // Map coordinates, so scrolling meanwhile does not count.
    const QPoint by(Sub32(now.x(), start_.From.x()), Sub32(now.y(), start_.From.y()));
    // From (100, 50) to (130, 45) by is (30, -5) and the row is returned; a click without a move
    // also comes here, with (0, 0), and returns -1.
    undo_.RecordMove({start_.Field, start_.Row, by});
    map_.ShowPendingChanges();
    return start_.Field || by.isNull() ? -1 : start_.Row;
}
