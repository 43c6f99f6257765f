// Moving pictures and the field; saving coordinates.
#include "windows/editor/mapeditor.h"

#include "windows/editor/stepbuttons.h"
#include "windows/mapview/mapview.h"
#include "windows/common/listselection.h"
#include "map/mapline.h"
#include "picture/wrap32.h"
#include "windows/mapview/picturetile.h"
#include "lib/textfields.h"
#include "lib/textlist.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QListWidget>
#include <cstdio>

namespace {

void Shift(PictureTile* tile, int dx, int dy) {
    if (!tile) return;
    tile->SetLeft(Add32(tile->Left(), dx));
    tile->SetTop(Add32(tile->Top(), dy));
}

}  // namespace

void MapEditor::MoveByStep(int index) {
    if (index < 0 || size_t(index) >= kStepButtons.size()) return;
    const StepButton& step = kStepButtons[size_t(index)];
    // Presses of one button on one picture in one mode undo as one step.
    if (Controls.MoveWhat->ItemIndex() == 0) {
        const int i = SelectedIndex(Controls.PictureList);
        if (!TileOf(i)) return;
        MoveTile(i, step.Dx, step.Dy);
        History.RecordMove({false, i, QPoint(step.Dx, step.Dy)}, index);
    } else {
        MoveField(step.Dx, step.Dy);
        History.RecordMove({true, -1, QPoint(step.Dx, step.Dy)}, index);
    }
    ShowPendingChanges();
}

void MapEditor::MoveSelectedTile(int dx, int dy) { MoveTile(SelectedIndex(Controls.PictureList), dx, dy); }

void MapEditor::MoveTile(int index, int dx, int dy) { Shift(TileOf(index), dx, dy); }

void MapEditor::MoveField(int dx, int dy) {
    FieldOffset = QPoint(Add32(FieldOffset.x(), dx), Add32(FieldOffset.y(), dy));
    for (int i = 0; size_t(i) < MapLines.size(); ++i) Shift(TileOf(i), dx, dy);
}

void MapEditor::SaveCoordinates() {
    History.EndRun();
    const int i = SelectedIndex(Controls.PictureList);
    const PictureTile* tile = TileOf(i);
    if (!tile) return;
    StoreSavedPosition(i);
    SaveMapOrSay();
}

void MapEditor::StoreSavedPosition(int i) {
    if (!TileOf(i)) return;
    const std::string line = LineWithSavedPosition(i);
    std::string& stored = MapLines[size_t(i)];
    // An added picture's item shows its line as typed (an opened one only
    // the name): it goes on showing the line, not a position left behind.
    QListWidgetItem* item = Controls.PictureList->item(i);
    if (item && stored != MapLineName(stored) && FromQString(item->text()) == stored)
        item->setText(ToQString(line));
    stored = line;
}

std::string MapEditor::LineWithSavedPosition(int i) const {
    const PictureTile* tile = TileOf(i);
    if (!tile) return GetTextLine(MapLines, i);
    const QPoint position = SavedPosition(tile);
    // The picture's name is the line's first field, also for a line added
    // with its position: the new position replaces the old one.
    return MakeMapLine(MapLineName(MapLines[size_t(i)]), position);
}

QPoint MapEditor::SavedPosition(const PictureTile* tile) const {
    // Map coordinates: what is visible, the scrolled-off part added back, the
    // shift of the whole field taken away.
    return {Sub32(Add32(tile->Left(), view_.HorzScrollPosition()), FieldOffset.x()),
            Sub32(Add32(tile->Top(), view_.VertScrollPosition()), FieldOffset.y())};
}
