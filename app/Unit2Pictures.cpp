// Picture commands: add and delete picture lines, load a picture again, the
// cutter, outlines and hints. Item i of ListBox1, line i of MapLines and tile
// i of Tiles stay together: what is added goes at the end of all three, what
// is deleted goes from all three at one index.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/listselection.h"
#include "app/picturetile.h"
#include "app/refusedsave.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QCheckBox>
#include <QListWidget>

namespace {

// A tile slot may be empty when an opening stopped on a bad line.
PictureTile* TileAt(const std::vector<PictureTile*>& tiles, int index) {
    return index >= 0 && size_t(index) < tiles.size() ? tiles[size_t(index)] : nullptr;
}

}  // namespace

void TForm2::Button1Click() {
    const std::string text = InputFileName(Text1251("Открытие картинки"), Text1251("Введите имя файла:"));
    if (text.empty()) return;
    // The line is stored before its picture is looked for.
    MapLines.push_back(text);
    const bool refused = !SaveMap() && MapUnreadable;
    ListBox1->addItem(ToQString(text));
    Tiles.resize(MapLines.size(), nullptr);
    CreateTile(int(MapLines.size()) - 1, text);
    if (refused) TellMapNotSaved(CurrentMapPath, MapProblem);
}

void TForm2::Button2Click() {
    const int i = SelectedIndex(ListBox1);
    if (i < 0) return;
    const std::string line = GetTextLine(MapLines, i);
    if (AskYesNo(Text1251("Хотите удалить?"), line) != 1) return;
    delete ListBox1->takeItem(i);
    // As after any deletion from the list, nothing is selected.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    DeleteTextLine(MapLines, i);
    const bool refused = !SaveMap() && MapUnreadable;
    if (size_t(i) < Tiles.size()) {
        if (Tiles[size_t(i)]) Form1->DestroyTile(Tiles[size_t(i)]);
        Tiles.erase(Tiles.begin() + i);
    }
    Tiles.resize(MapLines.size(), nullptr);
    if (refused) TellMapNotSaved(CurrentMapPath, MapProblem);
}

void TForm2::Button20Click() {
    const int i = SelectedIndex(ListBox1);
    if (i < 0 || !TileAt(Tiles, i)) return;
    // The tile keeps its place: only its picture and hint come from the line.
    LoadTilePicture(i, GetTextLine(MapLines, i));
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
        if (PictureTile* tile = TileAt(Tiles, i)) tile->SetShowHint(show);
}

void TForm2::OutlineTile(int index) {
    PictureTile* tile = TileAt(Tiles, index);
    if (!tile) return;
    if (!tile->HasPicture()) tile->GiveBlankPicture();
    tile->Outline();
}
