// Moving pictures and the field; saving coordinates.
#include "windows/editor/Unit2.h"

#include "windows/mapview/Unit1.h"
#include "windows/common/listselection.h"
#include "picture/wrap32.h"
#include "windows/mapview/picturetile.h"
#include "lib/textfields.h"
#include "lib/textlist.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QListWidget>
#include <array>
#include <cstdio>

namespace {

struct Step {
    int Dx;
    int Dy;
};

// Button3 .. Button18: up, left, right, down, the largest step outermost.
constexpr std::array<Step, 16> kSteps = {{
    {0, -1000}, {0, -100}, {0, -10}, {0, -1},
    {-1000, 0}, {-100, 0}, {-10, 0}, {-1, 0},
    {1, 0}, {10, 0}, {100, 0}, {1000, 0},
    {0, 1}, {0, 10}, {0, 100}, {0, 1000},
}};

void Shift(PictureTile* tile, int dx, int dy) {
    if (!tile) return;
    tile->SetLeft(Add32(tile->Left(), dx));
    tile->SetTop(Add32(tile->Top(), dy));
}

}  // namespace

void TForm2::StepButtonClick(int index) {
    if (index < 0 || size_t(index) >= kSteps.size()) return;
    const Step step = kSteps[size_t(index)];
    // Presses of one button on one picture in one mode undo as one step.
    if (RadioGroup1->ItemIndex() == 0) {
        const int i = SelectedIndex(ListBox1);
        if (!TileOf(i)) return;
        MoveTile(i, step.Dx, step.Dy);
        History.RecordMove({false, i, QPoint(step.Dx, step.Dy)}, index);
    } else {
        MoveField(step.Dx, step.Dy);
        History.RecordMove({true, -1, QPoint(step.Dx, step.Dy)}, index);
    }
    ShowPendingChanges();
}

void TForm2::MoveSelectedTile(int dx, int dy) { MoveTile(SelectedIndex(ListBox1), dx, dy); }

void TForm2::MoveTile(int index, int dx, int dy) { Shift(TileOf(index), dx, dy); }

void TForm2::MoveField(int dx, int dy) {
    FieldOffset = QPoint(Add32(FieldOffset.x(), dx), Add32(FieldOffset.y(), dy));
    for (int i = 0; size_t(i) < MapLines.size(); ++i) Shift(TileOf(i), dx, dy);
}

void TForm2::Button19Click() {
    History.EndRun();
    const int i = SelectedIndex(ListBox1);
    const PictureTile* tile = TileOf(i);
    if (!tile) return;
    StoreSavedPosition(i);
    SaveMapOrSay();
}

void TForm2::StoreSavedPosition(int i) {
    if (!TileOf(i)) return;
    const std::string line = LineWithSavedPosition(i);
    std::string& stored = MapLines[size_t(i)];
    // An added picture's item shows its line as typed (an opened one only
    // the name): it goes on showing the line, not a position left behind.
    QListWidgetItem* item = ListBox1->item(i);
    if (item && stored != ExtractField(stored, 1, '|') && FromQString(item->text()) == stored)
        item->setText(ToQString(line));
    stored = line;
}

std::string TForm2::LineWithSavedPosition(int i) const {
    const PictureTile* tile = TileOf(i);
    if (!tile) return GetTextLine(MapLines, i);
    const QPoint position = SavedPosition(tile);
    // The picture's name is the line's first field, also for a line added
    // with its position: the new position replaces the old one.
    const std::string name = ExtractField(MapLines[size_t(i)], 1, '|');
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "|%d|%d", position.x(), position.y());
    return name + numbers;
}

QPoint TForm2::SavedPosition(const PictureTile* tile) const {
    // Map coordinates: what is visible, the scrolled-off part added back, the
    // shift of the whole field taken away.
    return {Sub32(Add32(tile->Left(), Form1->HorzScrollPosition()), FieldOffset.x()),
            Sub32(Add32(tile->Top(), Form1->VertScrollPosition()), FieldOffset.y())};
}
