// Undo and redo of the changes to the current map, what is still to be saved,
// and the question before a map with such changes is left.
#include "windows/editor/Unit2.h"

#include "windows/mapview/Unit1.h"
#include "windows/common/listselection.h"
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
    explicit EditorTarget(TForm2& form) : form_(form) {}

    void ShiftPicture(int row, QPoint by) override {
        form_.MoveTile(row, by.x(), by.y());
        Select(row);
    }
    void ShiftField(QPoint by) override { form_.MoveField(by.x(), by.y()); }
    void PutRowBack(const RowStep& step) override {
        form_.InsertRow(step.Row, step.Line, step.Item, step.Position);
        if (PictureTile* tile = form_.TileOf(step.Row)) tile->SetShowHint(step.ShowHint);
        form_.MapTailAt = step.TailAt;
        Select(step.Row);
        form_.SaveMapOrSay();
    }
    void TakeRowOut(const RowStep& step) override {
        form_.RemoveRow(step.Row);
        if (step.Added) form_.MapTailAt = step.TailAt;
        form_.SaveMapOrSay();
    }

private:
    void Select(int row) {
        if (row < 0 || row >= form_.ListBox1->count()) return;
        form_.ListBox1->setCurrentRow(row);
        form_.ListBox1->scrollToItem(form_.ListBox1->item(row));
    }
    TForm2& form_;
};

// The position line i stores, as an opening places it; none when it cannot be read.
std::optional<QPoint> StoredPosition(const std::string& line) {
    try {
        return QPoint(Wrap32(ParseNumber(ExtractField(line, 2, '|'))), Wrap32(ParseNumber(ExtractField(line, 3, '|'))));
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

void TForm2::UndoChange() {
    // A drag in progress finishes first: its step is not recorded yet.
    if (Drag.Active()) return;
    EditorTarget target(*this);
    if (History.Undo(target)) ShowPendingChanges();
}

void TForm2::RedoChange() {
    if (Drag.Active()) return;
    EditorTarget target(*this);
    if (History.Redo(target)) ShowPendingChanges();
}

bool TForm2::MapChangesPending() const {
    // With no map file there is nothing to save into.
    if (CurrentMapPath.empty() || !Form1) return false;
    for (int i = 0; size_t(i) < MapLines.size(); ++i) {
        const PictureTile* tile = TileOf(i);
        if (!tile) continue;
        const std::optional<QPoint> stored = StoredPosition(MapLines[size_t(i)]);
        if (stored && SavedPosition(tile) != *stored) return true;
    }
    if (!MapWriteOwed) return false;
    // A refused command (a delete on a read-only map, its undo) may leave
    // the lines as the file has them: nothing to ask about then. A map not
    // read whole is never known to match.
    return MapUnreadable || StampOfLines(LinesToWrite()) != MapStamp;
}

void TForm2::ShowPendingChanges() { ShowPendingMark(Button19, MapChangesPending()); }

TForm2::MapSave TForm2::SavePendingChanges() {
    History.EndRun();
    for (int i = 0; size_t(i) < MapLines.size(); ++i) {
        const PictureTile* tile = TileOf(i);
        if (!tile) continue;
        const std::optional<QPoint> stored = StoredPosition(MapLines[size_t(i)]);
        if (stored && SavedPosition(tile) != *stored) StoreSavedPosition(i);
    }
    return SaveMapOrSay();
}

bool TForm2::MayLeaveMap() {
    // An end asked for (a close during a run of boxes) asks nothing and saves nothing.
    if (Application::EndRequested() || !MapChangesPending()) return true;
    switch (AskToSaveMapChanges(CurrentMapName)) {
    case LeaveAnswer::Save: return SavePendingChanges() == MapSave::Saved;
    case LeaveAnswer::DontSave: return true;
    case LeaveAnswer::Stay: return false;
    }
    return false;
}

void TForm2::EndAfterAsking(const std::function<void()>& end) {
    // The question up already is the way out: a second request (a double
    // click on the close box) must not end past it.
    if (SaveQuestionUp()) return;
    // The question, and a refusal to save, come over the box that is up.
    BoxesOverOpenBox over;
    if (MayLeaveMap()) end();
}

void EndOnBlockedCloseRequest() {
    if (!Form2 || Application::EndRequested() || (!SaveQuestionUp() && !Form2->MapChangesPending())) {
        Application::RequestEnd();
        return;
    }
    // Asked from the event loop, not from inside the window system's
    // event that brought the request.
    QTimer::singleShot(0, Form2, [] { RunGuarded([] { Form2->EndAfterAsking(Application::RequestEnd); }); });
}

void TForm2::OpenAfterAsking() {
    // An empty selector opens nothing, so nothing is left either.
    if (FromQString(ComboBox1->currentText()).empty()) return;
    if (!MayLeaveMap()) return;
    Button26Click();
}

void TForm2::ForgetMapHistory() {
    History.Clear();
    MapWriteOwed = false;
    DragStart = {};
    // What the opening places stands where its lines say.
    ShowPendingMark(Button19, false);
}

RowStep TForm2::DeletedRow(int i) const {
    RowStep step;
    step.Added = false;
    step.Row = i;
    step.Line = GetTextLine(MapLines, i);
    if (const QListWidgetItem* item = ListBox1->item(i)) step.Item = item->text();
    if (const PictureTile* tile = TileOf(i)) {
        step.Position = SavedPosition(tile);
        step.ShowHint = tile->ShowHint();
    }
    step.TailAt = MapTailAt;
    return step;
}

void TForm2::ShowAddedRow(const QString& item) {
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

void TForm2::NoteDragStart() {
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

void TForm2::RecordDrag() {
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
