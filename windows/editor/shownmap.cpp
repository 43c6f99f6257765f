#include "windows/editor/shownmap.h"

#include "windows/editor/editorcontrols.h"
#include "windows/editor/openingballoon.h"
#include "windows/common/filenotices.h"
#include "windows/common/pendinglistitems.h"
#include "windows/mapview/mapview.h"
#include "windows/mapview/picturetile.h"
#include "map/mapfilepath.h"
#include "map/mapline.h"
#include "picture/picturepath.h"
#include "picture/picturereadahead.h"
#include "picture/wrap32.h"
#include "lib/messagebox.h"
#include "lib/paths.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <QFont>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <climits>

namespace {

// The pictures of an opening read ahead, known (and so watchable) while the
// opening lasts. Their paths are built once, from the program folder looked
// up once for them all.
class OpeningPicturesScope {
public:
    // Pixels decoded ahead and those the view holds stay within the view's
    // bound together, also while a message box holds the opening up.
    OpeningPicturesScope(PictureReadAhead*& known, const MapView& view, const TextList& lines)
        : known_(known),
          readAhead_(PathsOf(lines, ProgramFolder()), view.PixelCacheBound(), MapView::LargestPicture(),
                     [&view] { return view.PixelCacheBytes(); }) {
        known_ = &readAhead_;
    }
    ~OpeningPicturesScope() { known_ = nullptr; }
    PictureReadAhead& ReadAhead() { return readAhead_; }

private:
    static std::vector<std::string> PathsOf(const TextList& lines, const std::string& folder) {
        std::vector<std::string> paths;
        paths.reserve(lines.size());
        for (const std::string& line : lines) paths.push_back(PicturePathIn(folder, MapLineName(line)));
        return paths;
    }
    PictureReadAhead*& known_;
    PictureReadAhead readAhead_;
};

void TellNoPictureFile(const std::string& path) {
    MessageOk("", Text1251("Нет файла изображения:") + "\r" + path);
}

void ShowFilePicture(PictureTile& tile, OpenedPicture picture) {
    tile.SetFilePicture(std::move(picture.RealPath), picture.Width, picture.Height, std::move(picture.Pixels));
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

ShownMap::ShownMap(MapView& view, const EditorControls& controls) : view_(view), controls_(controls) {}

void ShownMap::Open(const std::string& name) {
    tiles_.clear();
    view_.DestroyAllTiles();
    model_.Open(name, MapFilePath(name));
    QListWidget* list = controls_.PictureList;
    list->clear();
    const MapFile& file = model_.File();
    if (file.Unreadable() && !ReadInPart(file.Problem())) {
        // Nothing of the file was read: open nothing.
        TellMapNotOpened(model_.Path(), file.Problem());
        return;
    }
    // The part that was read opens; saves wait for an opening that reads it whole.
    if (file.Unreadable()) TellMapReadInPart(model_.Path(), file.Problem());
    const size_t count = model_.Count();
    tiles_.assign(count, nullptr);
    OpeningBalloon balloon;
    OpeningPicturesScope pictures(openingPictures_, view_, model_.Lines());
    // Added in one go, and always before a box shows, so that list, tiles and
    // lines are in step whenever one is seen.
    PendingListItems items(list);
    size_t i = 0;
    try {
        for (; i < count; ++i) {
            if (Application::EndRequested()) {
                // The map view was closed during the opening: the program is
                // ending, so the rest of the map is not placed; what was made
                // is never saved as the whole map.
                model_.KeepOnly(i);
                tiles_.resize(i);
                return;
            }
            const std::string picture = model_.PictureName(i);
            items.Add(ToQString(picture));
            PictureTile& tile = NewTile(i);
            tile.SetHint(picture);
            OpenedPicture opened;
            if (pictures.ReadAhead().Take(i, opened)) {
                ShowFilePicture(tile, std::move(opened));
            } else {
                items.AddNow();
                TellNoPictureFile(pictures.ReadAhead().PathOf(i));
            }
            balloon.ShowProgress(i + 1, count);
        }
        items.AddNow();
        // The first screenful is complete when the windows show it.
        view_.LoadVisiblePixels();
        view_.PrepareWholeMap();
    } catch (...) {
        // A coordinate beyond 64 bits ends the opening at line i; what was
        // made stays. Line, item and tile stay in step; the lines not placed
        // are kept aside and saved back as they were read.
        items.AddNow();
        if (i < count) {
            model_.SetAsideAfter(i);
            tiles_.resize(i + 1);
        }
        throw;
    }
}

PictureTile& ShownMap::NewTile(size_t i) {
    if (i >= tiles_.size()) tiles_.resize(i + 1, nullptr);
    if (tiles_[i]) view_.DestroyTile(tiles_[i]);
    PictureTile* tile = view_.AddTile();
    tiles_[i] = tile;
    // A place that cannot be read leaves the tile where what was read of it says.
    try {
        model_.Place(i);
    } catch (...) {
        PlaceTile(i);
        throw;
    }
    PlaceTile(i);
    return *tile;
}

void ShownMap::PlaceTile(size_t i) {
    if (i >= tiles_.size() || !tiles_[i]) return;
    const QPoint shown = model_.ShownAt(i);
    tiles_[i]->SetLeft(Sub32(shown.x(), view_.HorzScrollPosition()));
    tiles_[i]->SetTop(Sub32(shown.y(), view_.VertScrollPosition()));
}

QPoint ShownMap::ViewOrigin() const {
    return {Sub32(view_.HorzScrollPosition(), model_.Field().x()), Sub32(view_.VertScrollPosition(), model_.Field().y())};
}

PictureTile* ShownMap::TileOf(int i) const {
    if (i < 0 || size_t(i) >= model_.Count() || size_t(i) >= tiles_.size() || i >= controls_.PictureList->count())
        return nullptr;
    return tiles_[size_t(i)];
}

int ShownMap::RowAt(QPoint clientPoint) const {
    const PictureTile* tile = view_.TileAt(clientPoint);
    if (!tile) return -1;
    // Tiles are made in file order, so the view's topmost is the last in the list.
    for (int i = int(std::min(tiles_.size(), model_.Count())); i-- > 0;)
        if (TileOf(i) == tile) return i;
    return -1;
}

void ShownMap::AddLine(const std::string& line) { model_.AddLine(line); }

void ShownMap::ShowLastRow(const QString& item) {
    if (model_.Count() == 0) return;
    const size_t last = model_.Count() - 1;
    controls_.PictureList->addItem(item);
    tiles_.resize(model_.Count(), nullptr);
    if (tiles_[last]) view_.DestroyTile(tiles_[last]);
    PictureTile* tile = view_.AddTile();
    tiles_[last] = tile;
    // The line's place is a place on what is in view.
    try {
        model_.Place(last, ViewOrigin());
    } catch (...) {
        PlaceTile(last);
        throw;
    }
    PlaceTile(last);
    LoadPicture(int(last));
}

void ShownMap::RemoveRow(int i) {
    if (i < 0 || size_t(i) >= model_.Count()) return;
    QListWidget* list = controls_.PictureList;
    delete list->takeItem(i);
    // As after any deletion from the list, nothing is selected.
    list->setCurrentRow(-1);
    list->clearSelection();
    model_.RemoveRow(size_t(i));
    if (size_t(i) < tiles_.size()) {
        if (tiles_[size_t(i)]) view_.DestroyTile(tiles_[size_t(i)]);
        tiles_.erase(tiles_.begin() + i);
    }
    tiles_.resize(model_.Count(), nullptr);
}

void ShownMap::InsertRow(int i, const std::string& line, const QString& item, QPoint position) {
    if (i < 0 || size_t(i) > model_.Count()) return;
    tiles_.resize(model_.Count(), nullptr);
    model_.InsertRow(size_t(i), line, position);
    controls_.PictureList->insertItem(i, item);
    // Painted where it was: just below the tile of the next row.
    const PictureTile* above = nullptr;
    for (size_t k = size_t(i); k < tiles_.size() && !above; ++k) above = tiles_[k];
    tiles_.insert(tiles_.begin() + i, view_.InsertTile(above));
    PlaceTile(size_t(i));
    LoadPicture(i);
}

RowStep ShownMap::RowAsTaken(int i) const {
    RowStep step;
    step.Row = i;
    step.Line = model_.Line(size_t(i));
    if (const QListWidgetItem* item = controls_.PictureList->item(i)) step.Item = item->text();
    if (const PictureTile* tile = TileOf(i)) {
        step.Position = model_.Position(size_t(i));
        step.ShowHint = tile->ShowHint();
    }
    step.TailAt = model_.SetAsideAt();
    return step;
}

void ShownMap::Move(int i, QPoint by) {
    if (!TileOf(i)) return;
    model_.Move(size_t(i), by);
    PlaceTile(size_t(i));
}

void ShownMap::MoveTo(const std::vector<PicturePlace>& places) {
    model_.MoveTo(places);
    for (const PicturePlace& place : places)
        if (TileOf(int(place.Row))) PlaceTile(place.Row);
}

void ShownMap::MoveField(QPoint by) {
    model_.MoveField(by);
    for (int i = 0; size_t(i) < model_.Count(); ++i)
        if (TileOf(i)) PlaceTile(size_t(i));
}

void ShownMap::LoadPicture(int i) {
    if (i < 0 || size_t(i) >= tiles_.size() || !tiles_[size_t(i)]) return;
    PictureTile& tile = *tiles_[size_t(i)];
    const std::string name = model_.PictureName(size_t(i));
    tile.SetHint(name);
    const std::string path = PicturePath(name);
    // Read anew, whole. A picture larger than the view can hold is one it
    // cannot show.
    OpenedPicture picture;
    if (ReadWholePicture(path, MapView::LargestPicture(), picture))
        ShowFilePicture(tile, std::move(picture));
    else
        TellNoPictureFile(path);
}

void ShownMap::OutlineRow(int i) {
    PictureTile* tile = TileOf(i);
    if (!tile) return;
    if (!tile->HasPicture()) tile->GiveBlankPicture();
    tile->Outline();
}

void ShownMap::OutlineAll() {
    for (int i = 0; size_t(i) < model_.Count(); ++i) OutlineRow(i);
}

void ShownMap::ShowHints(bool show) {
    for (int i = 0; size_t(i) < model_.Count(); ++i)
        if (PictureTile* tile = TileOf(i)) tile->SetShowHint(show);
}

void ShownMap::ShowCorner(int i) {
    const PictureTile* tile = TileOf(i);
    if (!tile) return;
    view_.UpdateScrollRange();
    // Tile corners are map pixels: so is the part of the map in view.
    const QSize shown = view_.viewport()->size();
    const double zoom = view_.Zoom();
    const QSize visible(int(shown.width() / zoom), int(shown.height() / zoom));
    const QPoint corner(tile->Left(), tile->Top());
    if (QRect(QPoint(0, 0), visible).contains(corner)) return;
    // The corner comes a quarter of the view in from the top-left, so that
    // the picture and what lies around it show too.
    const int64_t x = int64_t(corner.x()) + view_.HorzScrollPosition() - visible.width() / 4;
    const int64_t y = int64_t(corner.y()) + view_.VertScrollPosition() - visible.height() / 4;
    view_.ScrollTo(int(std::clamp<int64_t>(x, 0, INT_MAX)), int(std::clamp<int64_t>(y, 0, INT_MAX)));
}

void ShownMap::StorePosition(int i) {
    if (!TileOf(i)) return;
    const std::string stored = model_.Line(size_t(i));
    const std::string line = model_.LineWithPosition(size_t(i));
    // An added picture's item shows its line as typed (an opened one only
    // the name): it goes on showing the line, not a position left behind.
    QListWidgetItem* item = controls_.PictureList->item(i);
    if (item && stored != MapLineName(stored) && FromQString(item->text()) == stored) item->setText(ToQString(line));
    model_.StorePosition(size_t(i));
}

void ShownMap::StoreMovedPositions() {
    for (int i = 0; size_t(i) < model_.Count(); ++i)
        if (TileOf(i) && model_.MovedSinceStored(size_t(i))) StorePosition(i);
}

MapSave ShownMap::SaveOrSay() {
    // Whatever the outcome, the save button shows whether the file lags.
    struct ShowAfter {
        ShownMap& map;
        ~ShowAfter() { map.ShowPendingChanges(); }
    } showAfter{*this};
    // Before the first opening there is no map file to write or to tell about.
    if (model_.Path().empty()) return MapSave::NotSaved;
    const std::string path = model_.Path();
    for (MapSaveOutcome outcome = model_.Save(); !outcome.Saved();) {
        if (outcome.Unread) {
            TellMapNotSaved(path, *outcome.Unread);
            return MapSave::NotSaved;
        }
        if (outcome.What != MapSaveOutcome::Result::ChangedByAnother) {
            TellMapNotWritten(path, outcome.Write);
            return MapSave::NotSaved;
        }
        // What the file holds now: writing over that is asked.
        switch (AskAboutChangedMap(path)) {
        case ChangedMapAnswer::WriteOver: outcome = model_.SaveOver(outcome.Found); continue;
        case ChangedMapAnswer::OpenAgain:
            controls_.MapSelector->setEditText(ToQString(model_.Name()));
            if (reopen_) reopen_();
            return MapSave::Reopened;
        case ChangedMapAnswer::Neither: return MapSave::NotSaved;
        }
    }
    return MapSave::Saved;
}

void ShownMap::ShowPendingChanges() { ShowPendingMark(controls_.SaveCoordinates, ChangesPending()); }

void ShownMap::HidePendingChanges() { ShowPendingMark(controls_.SaveCoordinates, false); }
