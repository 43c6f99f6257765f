#pragma once
// The map editor window: its controls and what they run, over the parts that
// each do one job: the catalogue in the selector (CatalogueCommands), the
// open map as shown (ShownMap), undo (EditorUndo) and the drag on the map
// view (PictureDrag). The start-up sequence runs in its constructor.

#include "windows/editor/aligncommands.h"
#include "windows/editor/cataloguecommands.h"
#include "windows/editor/editorcontrols.h"
#include "windows/editor/editorundo.h"
#include "windows/editor/pagecutlines.h"
#include "windows/editor/picturedrag.h"
#include "windows/editor/shownmap.h"
#include "windows/editor/snapondrop.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class MapView;
class PictureCutter;
class PictureTile;
class PictureReadAhead;

class MapEditor : public QWidget {
    Q_OBJECT
public:
    using MapSave = ::MapSave;

    // Start-up runs here: the catalogue is read and its first map opened on view.
    explicit MapEditor(MapView& view, QWidget* parent = nullptr);
    ~MapEditor() override;
    // The window "Вырезка картинок..." shows; none: the button does nothing.
    // A page it cuts puts its pieces on the open map.
    void SetCutter(PictureCutter* cutter);

    // What the editor shows and holds, to look at.
    const EditorControls& Controls() const { return controls_; }
    const Catalogue& MapCatalogue() const { return catalogue_.Model(); }
    const MapModel& Map() const { return map_.Model(); }
    // Tile i shows picture i of Map(), the item i of the picture list.
    const std::vector<PictureTile*>& Tiles() const { return map_.Tiles(); }
    const MapUndo& History() const { return undo_.History(); }
    PictureReadAhead* OpeningPictures() const { return map_.OpeningPictures(); }

    // Catalogue commands: "Добавить" asks for a name (also at start-up, when
    // the catalogue is empty), "Удалить" takes the selected name out.
    void AddMapToCatalogue();
    void DeleteMapFromCatalogue();
    // Opens the map named in the selector, asking nothing (start-up, and
    // OpenMapAfterAsking once the question is answered).
    void OpenMap();
    // "Перейти (открыть)": asks about changes first, then opens.
    void OpenMapAfterAsking();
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
    void MoveSelectedTile(int dx, int dy);
    void MoveField(int dx, int dy);
    // The selected picture's position stored and the map written.
    void SaveCoordinates();
    // Writes the map as it stands and says why when it is not written.
    MapSave SaveMapOrSay();
    // Stores the coordinates of every moved picture and writes the map.
    MapSave SavePendingChanges();
    // «Подогнать к соседям» for the selected picture, «Подогнать всю карту»
    // with the selected picture (or the first line) held.
    void AlignSelectedPicture();
    void AlignWholeMap();
    // «Подгонять при отпускании»: a picture let go after a drag is aligned at once.
    bool SnapsOnDrop() const { return snap_.On(); }
    void SetSnapOnDrop(bool on) { snap_.SetOn(on); }
    // «Сохранить для веба...»: asks for a folder and writes the map as shown
    // there as a web tile pyramid.
    void SaveMapForWeb();
    // The map view's menu at a point of its visible part: the picture under
    // it becomes the selected one first.
    void ShowMapViewMenu(QPoint clientPoint, QPoint globalPoint);
    // Undo and redo of the changes since the opening (moves, drags, adding
    // and deleting pictures).
    void UndoChange();
    void RedoChange();
    // Whether saving would store something the map file lacks.
    bool MapChangesPending() const { return map_.ChangesPending(); }
    // Before the map is left (its view closed, another opening): asks about
    // pending changes; true to go on. A yes saves them.
    bool MayLeaveMap();
    // A close request for the map view that a box up keeps from it: with
    // changes pending the question comes over that box, and a save or a no
    // runs end. Requests while the question is up are ignored.
    void EndAfterAsking(const std::function<void()>& end);
    // A double click on item row of the picture list: the map view shows
    // that picture's top-left corner.
    void ShowPictureCorner(int row);

protected:
    // The editor stays until the program ends: a close request from the
    // window manager (close button, Alt+F4, window menu) is refused.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ConnectHandlers();
    void StartUp();
    // Places the editor at the right edge of the work area and the map view
    // to its left.
    void PlaceWindows();
    // What a close request for the map view does while a box blocks it: ends
    // the program, after the save question when changes are pending.
    void EndOnBlockedCloseRequest();
    int SelectedRow() const;

    MapView& view_;
    PictureCutter* cutter_ = nullptr;
    EditorControls controls_;
    CatalogueCommands catalogue_;
    ShownMap map_;
    EditorUndo undo_;
    PictureDrag drag_;
    AlignCommands align_;
    PageCutLines pageCutLines_;
    SnapOnDrop snap_;
};
