// Undo and redo of the changes to the current map, what is still to be saved,
// and the question before a map with such changes is left.
#include "windows/editor/mapeditor.h"

#include "windows/mapview/mapview.h"
#include "windows/common/listselection.h"
#include "map/mapline.h"
#include "picture/wrap32.h"
#include "windows/mapview/picturetile.h"
#include "windows/common/savechangesquestion.h"
#include "lib/messagebox.h"
#include "lib/textfields.h"
#include "platform/application.h"
#include "platform/guarded.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace {

// The editor as undo sees it. Row changes write the file as their commands
// do, failures told; a picture whose change is taken back or made again
// becomes the selected one, so that the user sees what changed.
class EditorTarget : public MapEditTarget {
public:
    explicit EditorTarget(MapEditor& editor) : editor_(editor) {}

    void ShiftPicture(int row, QPoint by) override {
        editor_.MoveTile(row, by.x(), by.y());
        Select(row);
    }
    void ShiftField(QPoint by) override { editor_.MoveField(by.x(), by.y()); }
    void PutRowBack(const RowStep& step) override {
        editor_.InsertRow(step.Row, step.Line, step.Item, step.Position);
        if (PictureTile* tile = editor_.TileOf(step.Row)) tile->SetShowHint(step.ShowHint);
        editor_.MapTailAt = step.TailAt;
        Select(step.Row);
        editor_.SaveMapOrSay();
    }
    void TakeRowOut(const RowStep& step) override {
        editor_.RemoveRow(step.Row);
        if (step.Added) editor_.MapTailAt = step.TailAt;
        editor_.SaveMapOrSay();
    }

private:
    void Select(int row) {
        if (row < 0 || row >= editor_.Controls.PictureList->count()) return;
        editor_.Controls.PictureList->setCurrentRow(row);
        editor_.Controls.PictureList->scrollToItem(editor_.Controls.PictureList->item(row));
    }
    MapEditor& editor_;
};

// The position line i stores, as an opening places it; none when it cannot be read.
std::optional<QPoint> StoredPosition(const std::string& line) {
    try {
        return MapLinePosition(line);
    } catch (...) {
        return std::nullopt;  // a number beyond 64 bits: no opening placed it
    }
}

// Dark red underlined text: the caption and its size stay (bold would not
// fit the button).
void ShowPendingMark(QPushButton* button, bool pending) {
    if (button->font().underline() == pending) return;
    if (!pending) {
        button->setFont(QFont());
        button->setPalette(QPalette());
        return;
    }
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(160, 0, 0));
    button->setPalette(palette);
}

}  // namespace

void MapEditor::UndoChange() {
    // A drag in progress finishes first: its step is not recorded yet.
    if (Drag.Active()) return;
    EditorTarget target(*this);
    if (History.Undo(target)) ShowPendingChanges();
}

void MapEditor::RedoChange() {
    if (Drag.Active()) return;
    EditorTarget target(*this);
    if (History.Redo(target)) ShowPendingChanges();
}

bool MapEditor::MapChangesPending() const {
    // With no map file there is nothing to save into.
    if (CurrentMapPath.empty()) return false;
    for (int i = 0; size_t(i) < MapLines.size(); ++i)
        if (MovedSinceStored(i)) return true;
    if (!MapWriteOwed) return false;
    // A refused command (a delete on a read-only map, its undo) may leave
    // the lines as the file has them: nothing to ask about then. A map not
    // read whole is never known to match.
    return MapUnreadable || StampOfLines(LinesToWrite()) != MapStamp;
}

bool MapEditor::MovedSinceStored(int i) const {
    const PictureTile* tile = TileOf(i);
    if (!tile) return false;
    const std::optional<QPoint> stored = StoredPosition(MapLines[size_t(i)]);
    return stored && SavedPosition(tile) != *stored;
}

void MapEditor::ShowPendingChanges() { ShowPendingMark(Controls.SaveCoordinates, MapChangesPending()); }

MapEditor::MapSave MapEditor::SavePendingChanges() {
    History.EndRun();
    for (int i = 0; size_t(i) < MapLines.size(); ++i)
        if (MovedSinceStored(i)) StoreSavedPosition(i);
    return SaveMapOrSay();
}

bool MapEditor::MayLeaveMap() {
    // An end asked for (a close during a run of boxes) asks nothing and saves nothing.
    if (Application::EndRequested() || !MapChangesPending()) return true;
    switch (AskToSaveMapChanges(CurrentMapName)) {
    case LeaveAnswer::Save: return SavePendingChanges() == MapSave::Saved;
    case LeaveAnswer::DontSave: return true;
    case LeaveAnswer::Stay: return false;
    }
    return false;
}

void MapEditor::EndAfterAsking(const std::function<void()>& end) {
    // The question up already is the way out: a second request (a double
    // click on the close box) must not end past it.
    if (SaveQuestionUp()) return;
    // The question, and a refusal to save, come over the box that is up.
    BoxesOverOpenBox over;
    if (MayLeaveMap()) end();
}

void MapEditor::EndOnBlockedCloseRequest() {
    if (Application::EndRequested() || (!SaveQuestionUp() && !MapChangesPending())) {
        Application::RequestEnd();
        return;
    }
    // Asked from the event loop, not from inside the window system's
    // event that brought the request.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { EndAfterAsking(Application::RequestEnd); }); });
}

void MapEditor::OpenMapAfterAsking() {
    // An empty selector opens nothing, so nothing is left either.
    if (FromQString(Controls.MapSelector->currentText()).empty()) return;
    if (!MayLeaveMap()) return;
    OpenMap();
}

void MapEditor::ForgetMapHistory() {
    History.Clear();
    MapWriteOwed = false;
    DragStart = {};
    // What the opening places stands where its lines say.
    ShowPendingMark(Controls.SaveCoordinates, false);
}

RowStep MapEditor::DeletedRow(int i) const {
    RowStep step;
    step.Added = false;
    step.Row = i;
    step.Line = GetTextLine(MapLines, i);
    if (const QListWidgetItem* item = Controls.PictureList->item(i)) step.Item = item->text();
    if (const PictureTile* tile = TileOf(i)) {
        step.Position = SavedPosition(tile);
        step.ShowHint = tile->ShowHint();
    }
    step.TailAt = MapTailAt;
    return step;
}

void MapEditor::ShowAddedRow(const QString& item) {
    const int row = int(MapLines.size()) - 1;
    const size_t tailAt = MapTailAt;
    const auto record = [&] {
        RowStep step = DeletedRow(row);
        step.Added = true;
        step.Item = item;
        step.TailAt = tailAt;
        History.RecordRow(step);
        ShowPendingChanges();
    };
    // A line whose picture cannot be placed is still a row to take back.
    try {
        ShowLastRow(item);
    } catch (...) {
        record();
        throw;
    }
    record();
}

void MapEditor::NoteDragStart() {
    History.EndRun();
    DragStart = {};
    if (!Drag.Active()) return;
    DragStart.Field = Drag.What() == TileDrag::Kind::Field;
    if (DragStart.Field) {
        DragStart.From = FieldOffset;
    } else {
        const PictureTile* tile = TileOf(Drag.Index());
        if (!tile) return;
        DragStart.Row = Drag.Index();
        DragStart.From = SavedPosition(tile);
    }
    DragStart.Active = true;
}

void MapEditor::RecordDrag() {
    if (!DragStart.Active) return;
    DragStart.Active = false;
    QPoint now = FieldOffset;
    if (!DragStart.Field) {
        const PictureTile* tile = TileOf(DragStart.Row);
        if (!tile) return;
        now = SavedPosition(tile);
    }
    // Map coordinates, so scrolling meanwhile does not count.
    History.RecordMove({DragStart.Field, DragStart.Row,
                        QPoint(Sub32(now.x(), DragStart.From.x()), Sub32(now.y(), DragStart.From.y()))});
    ShowPendingChanges();
}
