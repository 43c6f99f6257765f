#pragma once
// The map editor window: the map catalogue, the current map and every editing
// command, shown on the map view it is given. The start-up sequence runs in
// its constructor. The handlers are spread over mapeditor*.cpp by subject;
// this file holds the window and its state.

#include "windows/editor/editorcontrols.h"
#include "map/mapundo.h"
#include "map/readproblem.h"
#include "picture/tiledrag.h"
#include "lib/textlist.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

class MapView;
class PictureCutter;
class PictureTile;
class PictureReadAhead;
struct OpenedPicture;
class DragHint;

class MapEditor : public QWidget {
    Q_OBJECT
public:
    // Start-up runs here: the catalogue is read and its first map opened on view.
    explicit MapEditor(MapView& view, QWidget* parent = nullptr);
    ~MapEditor() override;
    // The window "Вырезка картинок..." shows; none: the button does nothing.
    void SetCutter(PictureCutter* cutter);

    EditorControls Controls;

    // The editor's state, alive for the whole run.
    std::string CataloguePath;
    TextList CatalogueLines;
    std::string CurrentMapPath;
    TextList MapLines;
    std::vector<PictureTile*> Tiles;
    QPoint FieldOffset;

    // Set when the catalogue exists but was not read whole (CatalogueProblem
    // says why): it is then never replaced in this run.
    bool CatalogueUnreadable = false;
    ReadProblem CatalogueProblem = ReadProblem::HeldByOtherProgram;
    // A change of the catalogue, made to CatalogueLines and Controls.MapSelector and
    // still to be made to the file: another copy may have changed the file,
    // so each change is applied to the file as it is when it is written.
    struct CatalogueChange {
        bool Add;          // add Name at the end, or delete it
        std::string Name;
        size_t Rank = 0;   // deleting: which of the lines named Name, from 0
    };
    std::vector<CatalogueChange> UnsavedCatalogueChanges;
    // Makes the change to the catalogue file together with every earlier one
    // that could not be written; says why when the file is not written.
    bool ChangeCatalogueOrSay(CatalogueChange change);

    // Set by an opening that did not read its map file whole (MapProblem
    // says why): the editing commands must not write its path until an
    // opening reads it whole.
    bool MapUnreadable = false;
    ReadProblem MapProblem = ReadProblem::HeldByOtherProgram;
    // The name the current map was opened under, and what its file held then
    // (or at our last save of it), to notice another program's save.
    std::string CurrentMapName;
    TextFileStamp MapStamp;
    // The lines after one the opening stopped at: not placed, but written back
    // as they were read, in their place after line MapTailAt - 1.
    TextList MapTail;
    size_t MapTailAt = 0;

    // Line i of MapLines, item i of Controls.PictureList and tile i of Tiles are one
    // picture; these keep the three in step.
    PictureTile* TileOf(int i) const;  // null when row i does not exist or has no tile
    void ShowLastRow(const QString& item);  // the item and tile of the last line
    void RemoveRow(int i);
    // Puts a row back at i (as RemoveRow took it out): the line, the item and
    // a tile painted in its place, at map position `position`.
    void InsertRow(int i, const std::string& line, const QString& item, QPoint position);
    // Writes the map and says why when it is not written. Another program's
    // save since ours is asked about; the answer may open the map again.
    enum class MapSave { Saved, NotSaved, Reopened };
    MapSave SaveMapOrSay();
    // The map file's lines as a save writes them: the rows, and the lines an
    // opening did not place in their place.
    TextList LinesToWrite() const;
    // A save of the map was refused or not done: the file lacks a change.
    bool MapWriteOwed = false;
    // Pictures read ahead by the opening in progress (what it holds may be
    // watched while a box holds the opening up).
    PictureReadAhead* OpeningPictures = nullptr;

    // Tiles of the current map (map view side).
    void CreateTile(int index, const std::string& line);
    // The tile of line index made anew at the line's place, with no picture.
    PictureTile& PlaceTile(size_t index, const std::string& line);
    void ShowTilePicture(PictureTile& tile, OpenedPicture picture);
    // Reads the line's picture for its tile, or says the file is missing.
    void LoadTilePicture(int index, const std::string& line);
    void OutlineTile(int index);
    void MoveSelectedTile(int dx, int dy);
    void MoveTile(int index, int dx, int dy);
    void MoveField(int dx, int dy);

    // Catalogue commands: "Добавить" asks for a name (also at start-up, when
    // the catalogue is empty), "Удалить" takes the selected name out.
    void AddMapToCatalogue();
    void DeleteMapFromCatalogue();
    // Opens the map named in the selector, asking nothing (start-up, and
    // OpenMapAfterAsking once the question is answered).
    void OpenMap();
    // Picture commands.
    void AddPictureToMap();
    void DeleteSelectedPicture();
    void ReloadSelectedPicture();
    void ShowPictureCutter();
    void OutlineSelectedPicture();
    void OutlineAllPictures();
    void ShowOrHideNameHints();
    // Moving and saving coordinates.
    void MoveByStep(int index);  // index into kStepButtons (stepbuttons.h)
    void SaveCoordinates();
    // The map coordinates that saving a tile's position stores.
    QPoint SavedPosition(const PictureTile* tile) const;

    // Picking and dragging on the map view: a left press at a point of its
    // visible part, the pointer's moves on the screen while the button is
    // held, the release, and Esc meanwhile.
    void MapViewPressed(QPoint clientPoint, QPoint globalPoint);
    void MapViewDragged(QPoint globalPoint);
    void MapViewReleased();
    void MapViewDragCancelled();
    // Undo and redo of the changes since the opening (moves, drags, adding
    // and deleting pictures).
    MapUndo History;
    void UndoChange();
    void RedoChange();
    // Whether saving would store something the map file lacks: a picture
    // whose coordinates changed since they were stored, or lines a refused
    // save left unwritten that differ from what the file holds.
    bool MapChangesPending() const;
    // Marks the save button while changes are pending.
    void ShowPendingChanges();
    // Before the map is left (its view closed, another opening): asks about
    // pending changes; true to go on. A yes saves them.
    bool MayLeaveMap();
    // A close request for the map view that a box up keeps from it: with
    // changes pending the question comes over that box, and a save or a no
    // runs end. Requests while the question is up are ignored.
    void EndAfterAsking(const std::function<void()>& end);
    // Stores the coordinates of every moved picture and writes the map.
    MapSave SavePendingChanges();
    // "Перейти (открыть)": asks about changes first, then opens.
    void OpenMapAfterAsking();
    // An opening: the history and the pending marks start afresh.
    void ForgetMapHistory();
    // The rows a delete takes out and an add puts in, as undo keeps them.
    RowStep DeletedRow(int i) const;
    // ShowLastRow for a picture just added, recorded as a step.
    void ShowAddedRow(const QString& item);
    // Line i with the position saving stores for its picture.
    std::string LineWithSavedPosition(int i) const;
    // Line i (and an item that shows it) becomes LineWithSavedPosition(i).
    void StoreSavedPosition(int i);

    // A double click on item row of the picture list: the map view shows
    // that picture's top-left corner.
    void ShowPictureCorner(int row);

    // Places the editor at the right edge of the work area and the map view
    // to its left.
    void PlaceWindows();

protected:
    // The editor stays until the program ends: a close request from the
    // window manager (close button, Alt+F4, window menu) is refused.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ConnectHandlers();
    // What a close request for the map view does while a box blocks it: ends
    // the program, after the save question when changes are pending.
    void EndOnBlockedCloseRequest();
    // Whether row i's picture stands elsewhere than its line stores (a line
    // whose place no opening could read never counts).
    bool MovedSinceStored(int i) const;
    void StartUp();
    // The index of the topmost picture under a point of the map view, -1 for none.
    int PictureIndexAt(QPoint clientPoint) const;
    void ApplyDragStep(TileDrag::Kind kind, QPoint step);
    void ShowDragHint(QPoint globalPoint);
    void EndDrag();

    TileDrag Drag;
    // Where the dragged picture (or the field) stood when the drag began,
    // so that the whole drag becomes one step.
    struct DragOrigin {
        bool Active = false;
        bool Field = false;
        int Row = -1;
        QPoint From;
    } DragStart;
    void NoteDragStart();
    void RecordDrag();
    DragHint* DragHintWindow = nullptr;
    MapView& view_;
    PictureCutter* cutter_ = nullptr;
};

