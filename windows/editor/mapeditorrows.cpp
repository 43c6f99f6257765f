// The rule that ties the current map together: line i of MapLines, item i of
// Controls.PictureList and tile i of Tiles belong to one picture. The commands add and
// remove rows only through here, and write the map and the catalogue through
// the savers here, which tell the user whenever a file is not written.
#include "windows/editor/mapeditor.h"

#include "windows/mapview/mapview.h"
#include "windows/common/filenotices.h"
#include "picture/wrap32.h"
#include "windows/mapview/picturetile.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>

namespace {

// Deletes the rank-th line called name (from 0), or the last one when there
// are fewer now: another copy may have deleted some meanwhile.
void DeleteNamed(TextList& lines, const std::string& name, size_t rank) {
    auto found = lines.end();
    size_t seen = 0;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (*line != name) continue;
        found = line;
        if (seen++ == rank) break;
    }
    if (found != lines.end()) lines.erase(found);
}

}  // namespace

PictureTile* MapEditor::TileOf(int i) const {
    if (i < 0 || size_t(i) >= MapLines.size() || size_t(i) >= Tiles.size() || i >= Controls.PictureList->count()) return nullptr;
    return Tiles[size_t(i)];
}

void MapEditor::ShowLastRow(const QString& item) {
    if (MapLines.empty()) return;
    const size_t last = MapLines.size() - 1;
    Controls.PictureList->addItem(item);
    Tiles.resize(MapLines.size(), nullptr);
    CreateTile(int(last), MapLines[last]);
}

void MapEditor::RemoveRow(int i) {
    if (i < 0 || size_t(i) >= MapLines.size()) return;
    delete Controls.PictureList->takeItem(i);
    // As after any deletion from the list, nothing is selected.
    Controls.PictureList->setCurrentRow(-1);
    Controls.PictureList->clearSelection();
    DeleteTextLine(MapLines, i);
    if (size_t(i) < Tiles.size()) {
        if (Tiles[size_t(i)]) view_.DestroyTile(Tiles[size_t(i)]);
        Tiles.erase(Tiles.begin() + i);
    }
    Tiles.resize(MapLines.size(), nullptr);
    if (!MapTail.empty() && size_t(i) < MapTailAt) --MapTailAt;
}

void MapEditor::InsertRow(int i, const std::string& line, const QString& item, QPoint position) {
    if (i < 0 || size_t(i) > MapLines.size()) return;
    Tiles.resize(MapLines.size(), nullptr);
    MapLines.insert(MapLines.begin() + i, line);
    Controls.PictureList->insertItem(i, item);
    // Painted where it was: just below the tile of the next row.
    const PictureTile* above = nullptr;
    for (size_t k = size_t(i); k < Tiles.size() && !above; ++k) above = Tiles[k];
    PictureTile* tile = view_.InsertTile(above);
    Tiles.insert(Tiles.begin() + i, tile);
    // The client place that saving turns back into position.
    tile->SetLeft(Add32(Sub32(position.x(), view_.HorzScrollPosition()), FieldOffset.x()));
    tile->SetTop(Add32(Sub32(position.y(), view_.VertScrollPosition()), FieldOffset.y()));
    LoadTilePicture(i, line);
}

TextList MapEditor::LinesToWrite() const {
    TextList lines = MapLines;
    if (!MapTail.empty())
        lines.insert(lines.begin() + std::ptrdiff_t(std::min(MapTailAt, lines.size())), MapTail.begin(), MapTail.end());
    return lines;
}

MapEditor::MapSave MapEditor::SaveMapOrSay() {
    // Whatever the outcome, the save button shows whether the file lags.
    struct ShowAfter {
        MapEditor& editor;
        ~ShowAfter() { editor.ShowPendingChanges(); }
    } showAfter{*this};
    // Before the first opening there is no map file to write or to tell about.
    if (CurrentMapPath.empty()) return MapSave::NotSaved;
    MapWriteOwed = true;  // until the file has it
    if (MapUnreadable) {
        TellMapNotSaved(CurrentMapPath, MapProblem);
        return MapSave::NotSaved;
    }
    const TextList lines = LinesToWrite();
    TextFileStamp expected = MapStamp;
    TextListWrite how = TextListWrite::Failed;
    while (!SaveTextListIfUnchanged(lines, CurrentMapPath, expected, how)) {
        if (how != TextListWrite::Changed) {
            TellMapNotWritten(CurrentMapPath, how);
            return MapSave::NotSaved;
        }
        // expected is now what the file holds: writing over that is asked.
        switch (AskAboutChangedMap(CurrentMapPath)) {
        case ChangedMapAnswer::WriteOver: continue;
        case ChangedMapAnswer::OpenAgain:
            Controls.MapSelector->setEditText(ToQString(CurrentMapName));
            OpenMap();
            return MapSave::Reopened;
        case ChangedMapAnswer::Neither: return MapSave::NotSaved;
        }
    }
    MapStamp = expected;
    MapWriteOwed = false;
    return MapSave::Saved;
}

bool MapEditor::ChangeCatalogueOrSay(CatalogueChange change) {
    UnsavedCatalogueChanges.push_back(std::move(change));
    if (CatalogueUnreadable) {
        TellCatalogueNotSaved(CataloguePath, CatalogueProblem);
        return false;
    }
    TextListWrite how = TextListWrite::Failed;
    const bool written = ChangeTextFile(
        CataloguePath,
        [this](TextList& lines, bool exists) {
            // No file: the catalogue is what this copy holds, as ever.
            if (!exists) {
                lines = CatalogueLines;
                return;
            }
            for (const CatalogueChange& c : UnsavedCatalogueChanges) {
                if (c.Add)
                    lines.push_back(c.Name);
                else
                    DeleteNamed(lines, c.Name, c.Rank);
            }
        },
        how);
    if (written) {
        UnsavedCatalogueChanges.clear();
        return true;
    }
    TellCatalogueNotWritten(CataloguePath, how);
    return false;
}
