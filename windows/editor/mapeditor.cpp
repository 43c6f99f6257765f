#include "windows/editor/mapeditor.h"

#include "windows/cutter/picturecutter.h"
#include "windows/editor/editorshortcuts.h"
#include "windows/editor/editortooltips.h"
#include "windows/editor/mapviewmenu.h"
#include "windows/editor/stepbuttons.h"
#include "windows/editor/webtiles.h"
#include "windows/common/listselection.h"
#include "windows/common/savechangesquestion.h"
#include "windows/common/windowlayout.h"
#include "windows/mapview/mapview.h"
#include "windows/mapview/picturetile.h"
#include "windows/mapview/zoomkeys.h"
#include "map/mapfilepath.h"
#include "lib/inputdialog.h"
#include "lib/picturenameprompt.h"
#include "lib/messagebox.h"
#include "platform/application.h"
#include "platform/blockedclose.h"
#include "platform/guarded.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"
#include "platform/windowframe.h"
#include "platform/x11desktop.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

MapEditor::MapEditor(MapView& view, QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(view),
      catalogue_(controls_),
      map_(view, controls_),
      undo_(map_, controls_),
      drag_(view, map_, undo_, controls_, this),
      align_(map_, undo_, this),
      pageCutLines_(map_, undo_, controls_),
      snap_(map_, undo_, align_, controls_, [this] { UndoChange(); }) {
    // Closing the map view ends the program even while a box is up, or a
    // map naming many missing pictures would leave no way out of its boxes;
    // unsaved moves are asked about first. From here on: start-up's boxes too.
    RouteBlockedCloseRequests(&view_, [this] { EndOnBlockedCloseRequest(); });
    // A fixed single border with no system menu, no minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Qt leaves the window manager free to offer every function then; ask
    // for moving only.
    if (X11Desktop::Available()) X11Desktop::AskMoveOnly(winId());
    setWindowTitle(QStringLiteral("Редактор карт"));
    // The buttons say what they do also while the map view is the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    move(192, 124);
    setFixedSize(307, 343);
    controls_.Create(this);
    // A save that finds another copy's save may open the map again.
    map_.SetReopen([this] { OpenMap(); });
    ConnectHandlers();
    InstallZoomKeys(this, &view_);
    // A failure of start-up ends it where it happened and is shown in the
    // standard error box; the windows then stay where they were made.
    RunGuarded([this] { StartUp(); });
}

MapEditor::~MapEditor() = default;

void MapEditor::SetCutter(PictureCutter* cutter) {
    cutter_ = cutter;
    if (cutter_) cutter_->SetPageCutMap(&pageCutLines_);
}

void MapEditor::closeEvent(QCloseEvent* event) { event->ignore(); }

void MapEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window manager may still offer to minimise it: come back at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); },
                                  Qt::QueuedConnection);
}

void MapEditor::ConnectHandlers() {
    ConnectGuarded(controls_.AddMap, &QPushButton::clicked, this, &MapEditor::AddMapToCatalogue);
    ConnectGuarded(controls_.DeleteMap, &QPushButton::clicked, this, &MapEditor::DeleteMapFromCatalogue);
    ConnectGuarded(controls_.OpenMap, &QPushButton::clicked, this, &MapEditor::OpenMapAfterAsking);
    ConnectGuarded(controls_.AddPicture, &QPushButton::clicked, this, &MapEditor::AddPictureToMap);
    ConnectGuarded(controls_.DeletePicture, &QPushButton::clicked, this, &MapEditor::DeleteSelectedPicture);
    ConnectGuarded(controls_.ReloadPicture, &QPushButton::clicked, this, &MapEditor::ReloadSelectedPicture);
    ConnectGuarded(controls_.ShowCutter, &QPushButton::clicked, this, &MapEditor::ShowPictureCutter);
    ConnectGuarded(controls_.Outline, &QPushButton::clicked, this, &MapEditor::OutlineSelectedPicture);
    ConnectGuarded(controls_.OutlineAll, &QPushButton::clicked, this, &MapEditor::OutlineAllPictures);
    ConnectGuarded(controls_.SaveCoordinates, &QPushButton::clicked, this, &MapEditor::SaveCoordinates);
    ConnectGuarded(controls_.NameHints, &QCheckBox::clicked, this, &MapEditor::ShowOrHideNameHints);
    for (size_t i = 0; i < controls_.StepButtons.size(); ++i)
        connect(controls_.StepButtons[i], &QPushButton::clicked, this,
                [this, i] { RunGuarded([&] { MoveByStep(int(i)); }); });
    connect(controls_.PictureList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { ShowPictureCorner(controls_.PictureList->row(item)); }); });
    connect(&view_, &MapView::LeftPressed, this,
            [this](QPoint client, QPoint global) {
                RunGuarded([&] {
                    snap_.Forget();
                    drag_.Pressed(client, global);
                });
            });
    connect(&view_, &MapView::LeftDragged, this, [this](QPoint global) { RunGuarded([&] { drag_.Dragged(global); }); });
    connect(&view_, &MapView::LeftReleased, this, [this] { RunGuarded([&] { snap_.Dropped(drag_.Released()); }); });
    connect(&view_, &MapView::DragCancelled, this, [this] { RunGuarded([&] { drag_.Cancelled(); }); });
    connect(&view_, &MapView::MenuAsked, this,
            [this](QPoint client, QPoint global) { RunGuarded([&] { ShowMapViewMenu(client, global); }); });
    // Any other command ends a run of presses of one step button.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (std::find(controls_.StepButtons.begin(), controls_.StepButtons.end(), button) == controls_.StepButtons.end())
            connect(button, &QPushButton::clicked, this, [this] { undo_.EndRun(); });
    SetEditorToolTips(controls_, this);
    snap_.Install(this, &view_);
    const EditorKeyCommands keys{[this] { UndoChange(); },
                                 [this] { RedoChange(); },
                                 [this] { SavePendingChanges(); },
                                 [this] { AlignSelectedPicture(); },
                                 [this] { AlignWholeMap(); },
                                 [this] { SetSnapOnDrop(!SnapsOnDrop()); },
                                 [this] { SaveMapForWeb(); }};
    InstallEditorShortcuts(this, controls_, keys, this);
    InstallEditorShortcuts(this, controls_, keys, &view_);
    // Closing the map view ends the program: changes not saved are asked about first.
    AskBeforeClosing(&view_, this, [this] { return MayLeaveMap(); });
}

void MapEditor::StartUp() {
    catalogue_.Load(CatalogueFilePath());
    OpenMap();
    PlaceWindows();
    show();
}

void MapEditor::PlaceWindows() {
    // By the outer frames: the frames a window manager draws count, so the
    // two windows touch and both stay wholly on the work area.
    const QSize editorOuter = OuterSize(this);
    const WindowLayout layout = SideBySide(Application::WorkArea().size(), editorOuter.width());
    SetOuterGeometry(this, QRect(layout.EditorTopLeft, editorOuter));
    SetOuterGeometry(&view_, layout.MapViewFrame);
}

int MapEditor::SelectedRow() const { return SelectedIndex(controls_.PictureList); }

// Catalogue commands.

void MapEditor::AddMapToCatalogue() { catalogue_.AddMap(); }

void MapEditor::DeleteMapFromCatalogue() { catalogue_.DeleteMap(); }

// Opening.

void MapEditor::OpenMap() {
    const std::string name = FromQString(controls_.MapSelector->currentText());
    if (name.empty()) return;
    // The history and the pending marks start afresh; what the opening
    // places stands where its lines say.
    undo_.Clear();
    drag_.Forget();
    map_.HidePendingChanges();
    map_.Open(name);
}

void MapEditor::OpenMapAfterAsking() {
    // An empty selector opens nothing, so nothing is left either.
    if (FromQString(controls_.MapSelector->currentText()).empty()) return;
    if (!MayLeaveMap()) return;
    OpenMap();
}

// Picture commands. Item i of the picture list, line i of the map and tile i
// stay together: what is added goes at the end of all three, what is deleted
// goes from all three at one index.

void MapEditor::AddPictureToMap() {
    const std::string text =
        InputPictureName(Text1251("Открытие картинки"), Text1251("Введите имя файла:"), PictureBrowse::Open);
    if (text.empty()) return;
    // The line is stored before its picture is looked for.
    map_.AddLine(text);
    if (map_.SaveOrSay() == MapSave::Reopened) return;  // the map as the file has it now
    // The item shows the text as entered, not only its first field.
    const int row = int(Map().Count()) - 1;
    const size_t setAsideAt = Map().SetAsideAt();
    const auto record = [&] {
        RowStep step = map_.RowAsTaken(row);
        step.Added = true;
        step.Item = ToQString(text);
        step.TailAt = setAsideAt;
        undo_.RecordRow(step);
        map_.ShowPendingChanges();
    };
    // A line whose picture cannot be placed is still a row to take back.
    try {
        map_.ShowLastRow(ToQString(text));
    } catch (...) {
        record();
        throw;
    }
    record();
    // The new picture is the one the step buttons, F5 and saving act on,
    // and the view shows it.
    const int last = controls_.PictureList->count() - 1;
    controls_.PictureList->setCurrentRow(last);
    controls_.PictureList->scrollToItem(controls_.PictureList->item(last));
    ShowPictureCorner(last);
}

void MapEditor::DeleteSelectedPicture() {
    const int i = SelectedRow();
    if (i < 0) return;
    if (AskYesNo(Text1251("Хотите удалить?"), Map().Line(size_t(i))) != 1) return;
    undo_.RecordRow(map_.RowAsTaken(i));
    map_.RemoveRow(i);
    map_.SaveOrSay();
}

void MapEditor::ReloadSelectedPicture() {
    const int i = SelectedRow();
    if (!map_.TileOf(i)) return;
    // The tile keeps its place: only its picture and hint come from the line.
    map_.LoadPicture(i);
    // The zoomed-out view's copies too, even when the file looks unchanged.
    if (!map_.TileOf(i)->Source().empty()) view_.RenewReducedPicture(map_.TileOf(i)->Source());
}

void MapEditor::ShowPictureCutter() {
    if (!cutter_) return;
    // Minimised, it is shown already, yet not to be seen.
    cutter_->setWindowState(cutter_->windowState() & ~Qt::WindowMinimized);
    cutter_->show();
    cutter_->raise();
    cutter_->activateWindow();
}

void MapEditor::OutlineSelectedPicture() { map_.OutlineRow(SelectedRow()); }

void MapEditor::OutlineAllPictures() { map_.OutlineAll(); }

void MapEditor::ShowOrHideNameHints() { map_.ShowHints(controls_.NameHints->isChecked()); }

void MapEditor::ShowPictureCorner(int row) { map_.ShowCorner(row); }

// Moving and saving.

void MapEditor::MoveByStep(int index) {
    if (index < 0 || size_t(index) >= kStepButtons.size()) return;
    const StepButton& step = kStepButtons[size_t(index)];
    const QPoint by(step.Dx, step.Dy);
    // Presses of one button on one picture in one mode undo as one step.
    if (controls_.MoveWhat->ItemIndex() == 0) {
        const int i = SelectedRow();
        if (!map_.TileOf(i)) return;
        map_.Move(i, by);
        undo_.RecordMove({false, i, by}, index);
    } else {
        map_.MoveField(by);
        undo_.RecordMove({true, -1, by}, index);
    }
    map_.ShowPendingChanges();
}

void MapEditor::MoveSelectedTile(int dx, int dy) { map_.Move(SelectedRow(), QPoint(dx, dy)); }

void MapEditor::MoveField(int dx, int dy) { map_.MoveField(QPoint(dx, dy)); }

void MapEditor::SaveCoordinates() {
    undo_.EndRun();
    const int i = SelectedRow();
    if (!map_.TileOf(i)) return;
    map_.StorePosition(i);
    map_.SaveOrSay();
}

MapSave MapEditor::SaveMapOrSay() { return map_.SaveOrSay(); }

MapSave MapEditor::SavePendingChanges() {
    undo_.EndRun();
    map_.StoreMovedPositions();
    return map_.SaveOrSay();
}

// Alignment.

void MapEditor::AlignSelectedPicture() {
    // A drag in progress is the person's own placing: it ends first.
    if (drag_.Active()) return;
    align_.AlignPicture(SelectedRow());
}

void MapEditor::AlignWholeMap() {
    if (drag_.Active()) return;
    align_.AlignWholeMap(SelectedRow());
}

void MapEditor::ShowMapViewMenu(QPoint clientPoint, QPoint globalPoint) {
    if (drag_.Active()) return;
    const int row = map_.RowAt(clientPoint);
    if (row >= 0) {
        controls_.PictureList->setCurrentRow(row);
        controls_.PictureList->scrollToItem(controls_.PictureList->item(row));
    }
    MapViewMenuCommands commands;
    if (map_.TileOf(SelectedRow())) commands.AlignPicture = [this] { AlignSelectedPicture(); };
    if (Map().Count() > 0) commands.AlignWholeMap = [this] { AlignWholeMap(); };
    commands.SnapOnDrop = SnapsOnDrop();
    commands.SetSnapOnDrop = [this](bool on) { SetSnapOnDrop(on); };
    if (Map().Count() > 0) commands.SaveForWeb = [this] { SaveMapForWeb(); };
    ::ShowMapViewMenu(&view_, globalPoint, commands);
}

void MapEditor::SaveMapForWeb() {
    if (drag_.Active()) return;
    ::SaveMapForWeb(Map(), this);
}

// Undo, and the question before a map with changes is left.

void MapEditor::UndoChange() {
    // A drag in progress finishes first: its step is not recorded yet.
    if (drag_.Active()) return;
    if (undo_.Undo()) map_.ShowPendingChanges();
}

void MapEditor::RedoChange() {
    if (drag_.Active()) return;
    if (undo_.Redo()) map_.ShowPendingChanges();
}

bool MapEditor::MayLeaveMap() {
    // An end asked for (a close during a run of boxes) asks nothing and saves nothing.
    if (Application::EndRequested() || !MapChangesPending()) return true;
    switch (AskToSaveMapChanges(Map().Name())) {
    case LeaveAnswer::Save: return SavePendingChanges() == MapSave::Saved;
    case LeaveAnswer::DontSave: return true;
    case LeaveAnswer::Stay: return false;
    }
    return false;
}

void MapEditor::EndAfterAsking(const std::function<void()>& end) {
    // The question up already is the way out: a second request (a double
    // click on the close box) must not end past it.
    if (SaveQuestionUp()) return;
    // The question, and a refusal to save, come over the box that is up.
    BoxesOverOpenBox over;
    if (MayLeaveMap()) end();
}

void MapEditor::EndOnBlockedCloseRequest() {
    if (Application::EndRequested() || (!SaveQuestionUp() && !MapChangesPending())) {
        Application::RequestEnd();
        return;
    }
    // Asked from the event loop, not from inside the window system's
    // event that brought the request.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { EndAfterAsking(Application::RequestEnd); }); });
}
