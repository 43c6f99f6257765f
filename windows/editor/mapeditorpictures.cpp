// Picture commands: add and delete picture lines, load a picture again, the
// cutter, outlines and hints. Item i of Controls.PictureList, line i of MapLines and tile
// i of Tiles stay together: what is added goes at the end of all three, what
// is deleted goes from all three at one index.
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/cutter/picturecutter.h"
#include "windows/common/listselection.h"
#include "windows/mapview/picturetile.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QCheckBox>
#include <QListWidget>

void MapEditor::AddPictureToMap() {
    const std::string text = InputFileName(Text1251("Открытие картинки"), Text1251("Введите имя файла:"));
    if (text.empty()) return;
    // The line is stored before its picture is looked for.
    MapLines.push_back(text);
    if (SaveMapOrSay() == MapSave::Reopened) return;  // the map as the file has it now
    // The item shows the text as entered, not only its first field.
    ShowAddedRow(ToQString(text));
    // The new picture is the one the step buttons, F5 and saving act on,
    // and the view shows it.
    const int row = Controls.PictureList->count() - 1;
    Controls.PictureList->setCurrentRow(row);
    Controls.PictureList->scrollToItem(Controls.PictureList->item(row));
    ShowPictureCorner(row);
}

void MapEditor::DeleteSelectedPicture() {
    const int i = SelectedIndex(Controls.PictureList);
    if (i < 0) return;
    const std::string line = GetTextLine(MapLines, i);
    if (AskYesNo(Text1251("Хотите удалить?"), line) != 1) return;
    History.RecordRow(DeletedRow(i));
    RemoveRow(i);
    SaveMapOrSay();
}

void MapEditor::ReloadSelectedPicture() {
    const int i = SelectedIndex(Controls.PictureList);
    if (!TileOf(i)) return;
    // The tile keeps its place: only its picture and hint come from the line.
    LoadTilePicture(i, GetTextLine(MapLines, i));
    // The zoomed-out view's copies too, even when the file looks unchanged.
    if (!TileOf(i)->Source().empty()) view_.RenewReducedPicture(TileOf(i)->Source());
}

void MapEditor::ShowPictureCutter() {
    if (!cutter_) return;
    // Minimised, it is shown already, yet not to be seen.
    cutter_->setWindowState(cutter_->windowState() & ~Qt::WindowMinimized);
    cutter_->show();
    cutter_->raise();
    cutter_->activateWindow();
}

void MapEditor::OutlineSelectedPicture() { OutlineTile(SelectedIndex(Controls.PictureList)); }

void MapEditor::OutlineAllPictures() {
    for (int i = 0; size_t(i) < MapLines.size(); ++i) OutlineTile(i);
}

void MapEditor::ShowOrHideNameHints() {
    const bool show = Controls.NameHints->isChecked();
    for (int i = 0; size_t(i) < MapLines.size(); ++i)
        if (PictureTile* tile = TileOf(i)) tile->SetShowHint(show);
}

void MapEditor::OutlineTile(int index) {
    PictureTile* tile = TileOf(index);
    if (!tile) return;
    if (!tile->HasPicture()) tile->GiveBlankPicture();
    tile->Outline();
}
