// Picture commands: add and delete picture lines, load a picture again, the
// cutter, outlines and hints. Item i of ListBox1, line i of MapLines and tile
// i of Tiles stay together: what is added goes at the end of all three, what
// is deleted goes from all three at one index.
#include "windows/mapview/Unit1.h"
#include "windows/editor/Unit2.h"
#include "windows/cutter/Unit3.h"
#include "windows/common/listselection.h"
#include "windows/mapview/picturetile.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QCheckBox>
#include <QListWidget>

void TForm2::Button1Click() {
    const std::string text = InputFileName(Text1251("Открытие картинки"), Text1251("Введите имя файла:"));
    if (text.empty()) return;
    // The line is stored before its picture is looked for.
    MapLines.push_back(text);
    if (SaveMapOrSay() == MapSave::Reopened) return;  // the map as the file has it now
    // The item shows the text as entered, not only its first field.
    ShowAddedRow(ToQString(text));
    // The new picture is the one the step buttons, F5 and saving act on,
    // and the view shows it.
    const int row = ListBox1->count() - 1;
    ListBox1->setCurrentRow(row);
    ListBox1->scrollToItem(ListBox1->item(row));
    ListBox1DblClick(row);
}

void TForm2::Button2Click() {
    const int i = SelectedIndex(ListBox1);
    if (i < 0) return;
    const std::string line = GetTextLine(MapLines, i);
    if (AskYesNo(Text1251("Хотите удалить?"), line) != 1) return;
    History.RecordRow(DeletedRow(i));
    RemoveRow(i);
    SaveMapOrSay();
}

void TForm2::Button20Click() {
    const int i = SelectedIndex(ListBox1);
    if (!TileOf(i)) return;
    // The tile keeps its place: only its picture and hint come from the line.
    LoadTilePicture(i, GetTextLine(MapLines, i));
    // The zoomed-out view's copies too, even when the file looks unchanged.
    if (Form1 && !TileOf(i)->Source().empty()) Form1->RenewReducedPicture(TileOf(i)->Source());
}

void TForm2::Button21Click() {
    // Minimised, it is shown already, yet not to be seen.
    Form3->setWindowState(Form3->windowState() & ~Qt::WindowMinimized);
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm2::Button22Click() { OutlineTile(SelectedIndex(ListBox1)); }

void TForm2::Button23Click() {
    for (int i = 0; size_t(i) < MapLines.size(); ++i) OutlineTile(i);
}

void TForm2::CheckBox1Click() {
    const bool show = CheckBox1->isChecked();
    for (int i = 0; size_t(i) < MapLines.size(); ++i)
        if (PictureTile* tile = TileOf(i)) tile->SetShowHint(show);
}

void TForm2::OutlineTile(int index) {
    PictureTile* tile = TileOf(index);
    if (!tile) return;
    if (!tile->HasPicture()) tile->GiveBlankPicture();
    tile->Outline();
}
