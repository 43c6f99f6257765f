#include "windows/editor/mapeditor.h"

#include "windows/mapview/mapview.h"
#include "windows/editor/editortooltips.h"
#include "windows/editor/editorshortcuts.h"
#include "windows/common/filenotices.h"
#include "map/mapfilepath.h"
#include "windows/common/savechangesquestion.h"
#include "windows/common/windowlayout.h"
#include "windows/mapview/zoomkeys.h"
#include "lib/paths.h"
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
#include <algorithm>


MapEditor::MapEditor(MapView& view, QWidget* parent) : QWidget(parent, Qt::Window), view_(view) {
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
    Controls.Create(this);
    ConnectHandlers();
    InstallZoomKeys(this, &view_);
    // A failure of start-up ends it where it happened and is shown in the
    // standard error box; the windows then stay where they were made.
    RunGuarded([this] { StartUp(); });
}

MapEditor::~MapEditor() = default;

void MapEditor::SetCutter(PictureCutter* cutter) { cutter_ = cutter; }

void MapEditor::closeEvent(QCloseEvent* event) { event->ignore(); }

void MapEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window manager may still offer to minimise it: come back at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); },
                                  Qt::QueuedConnection);
}

void MapEditor::ConnectHandlers() {
    ConnectGuarded(Controls.AddMap, &QPushButton::clicked, this, &MapEditor::AddMapToCatalogue);
    ConnectGuarded(Controls.DeleteMap, &QPushButton::clicked, this, &MapEditor::DeleteMapFromCatalogue);
    ConnectGuarded(Controls.OpenMap, &QPushButton::clicked, this, &MapEditor::OpenMapAfterAsking);
    ConnectGuarded(Controls.AddPicture, &QPushButton::clicked, this, &MapEditor::AddPictureToMap);
    ConnectGuarded(Controls.DeletePicture, &QPushButton::clicked, this, &MapEditor::DeleteSelectedPicture);
    ConnectGuarded(Controls.ReloadPicture, &QPushButton::clicked, this, &MapEditor::ReloadSelectedPicture);
    ConnectGuarded(Controls.ShowCutter, &QPushButton::clicked, this, &MapEditor::ShowPictureCutter);
    ConnectGuarded(Controls.Outline, &QPushButton::clicked, this, &MapEditor::OutlineSelectedPicture);
    ConnectGuarded(Controls.OutlineAll, &QPushButton::clicked, this, &MapEditor::OutlineAllPictures);
    ConnectGuarded(Controls.SaveCoordinates, &QPushButton::clicked, this, &MapEditor::SaveCoordinates);
    ConnectGuarded(Controls.NameHints, &QCheckBox::clicked, this, &MapEditor::ShowOrHideNameHints);
    for (size_t i = 0; i < Controls.StepButtons.size(); ++i)
        connect(Controls.StepButtons[i], &QPushButton::clicked, this,
                [this, i] { RunGuarded([&] { MoveByStep(int(i)); }); });
    connect(Controls.PictureList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { ShowPictureCorner(Controls.PictureList->row(item)); }); });
    connect(&view_, &MapView::LeftPressed, this,
            [this](QPoint client, QPoint global) { RunGuarded([&] { MapViewPressed(client, global); }); });
    connect(&view_, &MapView::LeftDragged, this, [this](QPoint global) { RunGuarded([&] { MapViewDragged(global); }); });
    ConnectGuarded(&view_, &MapView::LeftReleased, this, &MapEditor::MapViewReleased);
    ConnectGuarded(&view_, &MapView::DragCancelled, this, &MapEditor::MapViewDragCancelled);
    // Any other command ends a run of presses of one step button.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (std::find(Controls.StepButtons.begin(), Controls.StepButtons.end(), button) == Controls.StepButtons.end())
            connect(button, &QPushButton::clicked, this, [this] { History.EndRun(); });
    SetEditorToolTips(*this);
    InstallEditorShortcuts(*this, this);
    InstallEditorShortcuts(*this, &view_);
    // Closing the map view ends the program: changes not saved are asked about first.
    AskBeforeClosing(&view_, this, [this] { return MayLeaveMap(); });
}

void MapEditor::StartUp() {
    CataloguePath = CatalogueFilePath();
    CatalogueLines.clear();
    TextListRead how = TextListRead::Whole;
    LoadTextList(CatalogueLines, CataloguePath, how);
    if (const std::optional<ReadProblem> problem = ProblemOf(how)) {
        // Never replace the catalogue by what little of it this run has.
        CatalogueUnreadable = true;
        CatalogueProblem = *problem;
        TellCatalogueNotRead(CataloguePath, *problem);
    }
    if (CatalogueLines.empty() && !CatalogueUnreadable) AddMapToCatalogue();
    Controls.MapSelector->clear();
    for (const std::string& name : CatalogueLines) Controls.MapSelector->addItem(ToQString(name));
    if (Controls.MapSelector->count() > 0) Controls.MapSelector->setCurrentIndex(0);
    MapLines.clear();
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
