#pragma once
// The map editor window: the map catalogue, the current map and every editing
// command. The start-up sequence runs in its creation handler. The handlers
// are spread over Unit2*.cpp by subject; this file holds the window and its state.

#include "app/picture/tiledrag.h"
#include "app/readproblem.h"
#include "lib/textlist.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class RadioGroup;
class PictureTile;
class PictureDecoder;
class DragHint;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Controls, under the designer's names.
    QLabel* Label1;
    QComboBox* ComboBox1;
    QPushButton* Button24;
    QPushButton* Button25;
    QPushButton* Button26;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    RadioGroup* RadioGroup1;
    std::array<QPushButton*, 16> StepButtons;  // Button3 .. Button18
    QPushButton* Button20;
    QPushButton* Button21;
    QPushButton* Button22;
    QPushButton* Button23;
    QPushButton* Button19;
    QCheckBox* CheckBox1;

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
    // Saves CatalogueLines unless the catalogue was not read whole.
    bool SaveCatalogue();

    // Set by an opening that did not read its map file whole (MapProblem
    // says why): the editing commands must not write its path until an
    // opening reads it whole.
    bool MapUnreadable = false;
    ReadProblem MapProblem = ReadProblem::HeldByOtherProgram;
    // Saves MapLines to CurrentMapPath unless the map was not read whole.
    bool SaveMap();
    // Pictures read ahead by the opening in progress, for LoadTilePicture.
    PictureDecoder* OpeningPictures = nullptr;

    // Tiles of the current map (map view side).
    void CreateTile(int index, const std::string& line);
    void LoadTilePicture(int index, const std::string& line);
    void OutlineTile(int index);
    void MoveSelectedTile(int dx, int dy);
    void MoveField(int dx, int dy);

    // Catalogue commands.
    void Button24Click();
    void Button25Click();
    // Opening a map.
    void Button26Click();
    // Picture commands.
    void Button1Click();
    void Button2Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void CheckBox1Click();
    // Moving and saving coordinates.
    void StepButtonClick(int index);  // index 0 .. 15 for Button3 .. Button18
    void Button19Click();
    // The map coordinates that saving a tile's position stores.
    QPoint SavedPosition(const PictureTile* tile) const;

    // Picking and dragging on the map view: a left press at a point of its
    // visible part, the pointer's moves on the screen while the button is
    // held, the release, and Esc meanwhile.
    void MapViewPressed(QPoint clientPoint, QPoint globalPoint);
    void MapViewDragged(QPoint globalPoint);
    void MapViewReleased();
    void MapViewDragCancelled();
    // A double click on item row of the picture list: the map view shows
    // that picture's top-left corner.
    void ListBox1DblClick(int row);

    // Places the editor at the right edge of the work area and the map view
    // to its left.
    void PlaceWindows();

protected:
    // The editor stays until the program ends: a close request from the
    // window manager (close button, Alt+F4, window menu) is refused.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void SetTabOrder();
    void FormCreate();
    // The index of the topmost picture under a point of the map view, -1 for none.
    int PictureIndexAt(QPoint clientPoint) const;
    void ApplyDragStep(TileDrag::Kind kind, QPoint step);
    void ShowDragHint(QPoint globalPoint);
    void EndDrag();

    TileDrag Drag;
    DragHint* DragHintWindow = nullptr;
};

extern TForm2* Form2;
