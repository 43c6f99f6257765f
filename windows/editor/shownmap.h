#pragma once
// The open map as the editor shows it: the map model, the picture list and
// the tiles on the map view, kept in step (line i, item i and tile i are one
// picture). Tiles stand where the model's positions put them; moving a
// picture changes the model, then its tile. It opens maps and saves them,
// telling the user whenever a file is not written.

#include "map/mapmodel.h"
#include "map/mapundo.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class MapView;
class PictureTile;
class PictureReadAhead;
struct EditorControls;

enum class MapSave { Saved, NotSaved, Reopened };

class ShownMap {
public:
    ShownMap(MapView& view, const EditorControls& controls);
    ShownMap(const ShownMap&) = delete;
    ShownMap& operator=(const ShownMap&) = delete;

    // What a save that finds another copy's save runs when the user chooses
    // to open the map again: the editor's whole opening.
    void SetReopen(std::function<void()> reopen) { reopen_ = std::move(reopen); }

    const MapModel& Model() const { return model_; }
    const std::vector<PictureTile*>& Tiles() const { return tiles_; }
    // Pictures read ahead by the opening in progress (what it holds may be
    // watched while a box holds the opening up); null between openings.
    PictureReadAhead* OpeningPictures() const { return openingPictures_; }

    // Opens the map of name, as far as its file can be read.
    void Open(const std::string& name);

    // The tile of row i; null when row i does not exist or is not shown.
    PictureTile* TileOf(int i) const;
    // The topmost picture under a point of the map view, -1 for none.
    int RowAt(QPoint clientPoint) const;

    // A line added at the end of the map, not shown yet.
    void AddLine(const std::string& line);
    // The item and tile of the last line: an added line names its place on
    // what is in view.
    void ShowLastRow(const QString& item);
    void RemoveRow(int i);
    // Puts a row back at i as RemoveRow took it out: the line, the item and
    // a tile painted in its place, at map position `position`.
    void InsertRow(int i, const std::string& line, const QString& item, QPoint position);
    // Row i as undo keeps it to put it back.
    RowStep RowAsTaken(int i) const;
    void SetSetAsideAt(size_t at) { model_.SetSetAsideAt(at); }

    void Move(int i, QPoint by);
    void MoveField(QPoint by);
    // Several pictures to new places at once (an alignment).
    void MoveTo(const std::vector<PicturePlace>& places);

    // Reads row i's picture anew for its tile, or says its file is missing.
    void LoadPicture(int i);
    void OutlineRow(int i);
    void OutlineAll();
    void ShowHints(bool show);
    // The view shows row i's top-left corner.
    void ShowCorner(int i);

    // Row i's line stores its picture's position now (an item that shows
    // the line shows the new one).
    void StorePosition(int i);
    void StoreMovedPositions();
    // Writes the map and says why when it is not written. Another program's
    // save since ours is asked about; the answer may open the map again.
    MapSave SaveOrSay();
    bool ChangesPending() const { return model_.ChangesPending(); }
    // Marks the save button while changes are pending (or not at all).
    void ShowPendingChanges();
    void HidePendingChanges();

private:
    // Places tile i where the model puts picture i.
    void PlaceTile(size_t i);
    PictureTile& NewTile(size_t i);
    // The map coordinates of the corner of what is in view, less the field's shift.
    QPoint ViewOrigin() const;

    MapView& view_;
    const EditorControls& controls_;
    MapModel model_;
    std::vector<PictureTile*> tiles_;
    PictureReadAhead* openingPictures_ = nullptr;
    std::function<void()> reopen_;
};
