#include "windows/editor/Unit2.h"

#include "windows/mapview/Unit1.h"
#include "windows/editor/buttontooltips.h"
#include "windows/editor/editorshortcuts.h"
#include "windows/common/filenotices.h"
#include "map/mapfilepath.h"
#include "windows/common/placedbutton.h"
#include "windows/common/savechangesquestion.h"
#include "windows/common/windowlayout.h"
#include "windows/mapview/zoomkeys.h"
#include "lib/paths.h"
#include "platform/application.h"
#include "platform/guarded.h"
#include "platform/radiogroup.h"
#include "platform/shorteneditems.h"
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
#include <map>

TForm2* Form2 = nullptr;

namespace {

struct StepButtonPlace {
    const char* Caption;
    int Left;
    int Top;
};

// Button3 .. Button18: a cross with the largest steps outermost.
constexpr std::array<StepButtonPlace, 16> kStepButtons = {{
    {"1000", 136, 96}, {"100", 136, 120}, {"10", 136, 144}, {"1", 136, 168},
    {"1000", 8, 192}, {"100", 40, 192}, {"10", 72, 192}, {"1", 104, 192},
    {"1", 168, 192}, {"10", 200, 192}, {"100", 232, 192}, {"1000", 264, 192},
    {"1", 136, 216}, {"10", 136, 240}, {"100", 136, 264}, {"1000", 136, 288},
}};

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    Form2 = this;  // the handlers that start-up runs may reach the editor by its name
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
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    InstallZoomKeys(this);
    // A failure of start-up ends it where it happened and is shown in the
    // standard error box; the windows then stay where they were made.
    RunGuarded([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::closeEvent(QCloseEvent* event) { event->ignore(); }

void TForm2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window manager may still offer to minimise it: come back at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); },
                                  Qt::QueuedConnection);
}

void TForm2::CreateControls() {
    Label1 = new QLabel(QStringLiteral("Карта:"), this);
    Label1->setGeometry(8, 8, 33, 13);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(48, 8, 249, 21);
    Button24 = MakeButton(this, "Добавить", 8, 32, 75, 25);
    Button25 = MakeButton(this, "Удалить", 88, 32, 75, 25);
    Button26 = MakeButton(this, "Перейти (открыть)", 192, 32, 107, 25);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 64, 121, 121);
    ListBox1->setItemDelegate(new ShortenedItemDelegate(ListBox1));  // a name of megabytes stays quick
    // One line of one font each, as a list box of fixed item height: a map
    // of 100,000 pictures is not measured item by item when the list shows.
    ListBox1->setUniformItemSizes(true);
    // A list box cuts a long name at its edge and has no sideways bar; with
    // one item size for all, Qt would put "…" on a long name instead.
    ListBox1->setTextElideMode(Qt::ElideNone);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Button1 = MakeButton(this, "Добавить", 144, 64, 75, 25);
    Button2 = MakeButton(this, "Удалить", 224, 64, 75, 25);
    RadioGroup1 = new RadioGroup(QStringLiteral("Перемещать"),
                                 {QStringLiteral("Картинку"), QStringLiteral("Всю карту (поле)")}, this);
    RadioGroup1->setGeometry(176, 96, 121, 49);
    RadioGroup1->SetItemIndex(0);
    for (size_t i = 0; i < kStepButtons.size(); ++i)
        StepButtons[i] = MakeButton(this, kStepButtons[i].Caption, kStepButtons[i].Left, kStepButtons[i].Top, 33, 25);
    Button20 = MakeButton(this, "Обновить картинку", 176, 160, 121, 25);
    Button21 = MakeButton(this, "Вырезка картинок...", 8, 224, 121, 25);
    Button22 = MakeButton(this, "Обвести картинку", 8, 256, 97, 25);
    Button23 = MakeButton(this, "все", 104, 256, 25, 25);
    Button19 = MakeButton(this, "Сохранить координаты", 8, 288, 121, 25);
    CheckBox1 = new QCheckBox(QStringLiteral("Всплывающая подсказка"), this);
    CheckBox1->setGeometry(8, 320, 153, 17);
}

void TForm2::SetTabOrder() {
    std::map<int, QWidget*> order = {
        {0, Button1},   {1, Button2},   {18, RadioGroup1}, {19, ListBox1},  {20, Button19},
        {21, Button20}, {22, Button21}, {23, CheckBox1},   {24, Button22},  {25, Button23},
        {26, ComboBox1}, {27, Button24}, {28, Button25},   {29, Button26},
    };
    for (size_t i = 0; i < StepButtons.size(); ++i) order[int(2 + i)] = StepButtons[i];
    QWidget* previous = nullptr;
    for (const auto& [position, widget] : order) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm2::ConnectHandlers() {
    ConnectGuarded(Button24, &QPushButton::clicked, this, &TForm2::Button24Click);
    ConnectGuarded(Button25, &QPushButton::clicked, this, &TForm2::Button25Click);
    ConnectGuarded(Button26, &QPushButton::clicked, this, &TForm2::OpenAfterAsking);
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    ConnectGuarded(Button20, &QPushButton::clicked, this, &TForm2::Button20Click);
    ConnectGuarded(Button21, &QPushButton::clicked, this, &TForm2::Button21Click);
    ConnectGuarded(Button22, &QPushButton::clicked, this, &TForm2::Button22Click);
    ConnectGuarded(Button23, &QPushButton::clicked, this, &TForm2::Button23Click);
    ConnectGuarded(Button19, &QPushButton::clicked, this, &TForm2::Button19Click);
    ConnectGuarded(CheckBox1, &QCheckBox::clicked, this, &TForm2::CheckBox1Click);
    for (size_t i = 0; i < StepButtons.size(); ++i)
        connect(StepButtons[i], &QPushButton::clicked, this,
                [this, i] { RunGuarded([&] { StepButtonClick(int(i)); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { ListBox1DblClick(ListBox1->row(item)); }); });
    if (Form1) {
        connect(Form1, &TForm1::LeftPressed, this,
                [this](QPoint client, QPoint global) { RunGuarded([&] { MapViewPressed(client, global); }); });
        connect(Form1, &TForm1::LeftDragged, this,
                [this](QPoint global) { RunGuarded([&] { MapViewDragged(global); }); });
        ConnectGuarded(Form1, &TForm1::LeftReleased, this, &TForm2::MapViewReleased);
        ConnectGuarded(Form1, &TForm1::DragCancelled, this, &TForm2::MapViewDragCancelled);
    }
    // Any other command ends a run of presses of one step button.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (std::find(StepButtons.begin(), StepButtons.end(), button) == StepButtons.end())
            connect(button, &QPushButton::clicked, this, [this] { History.EndRun(); });
    SetEditorToolTips(*this);
    InstallEditorShortcuts(*this, this);
    InstallEditorShortcuts(*this, Form1);
    // Closing the map view ends the program: changes not saved are asked about first.
    if (Form1) AskBeforeClosing(Form1, this, [this] { return MayLeaveMap(); });
}

void TForm2::FormCreate() {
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
    if (CatalogueLines.empty() && !CatalogueUnreadable) Button24Click();
    ComboBox1->clear();
    for (const std::string& name : CatalogueLines) ComboBox1->addItem(ToQString(name));
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    MapLines.clear();
    Button26Click();
    PlaceWindows();
    show();
}

void TForm2::PlaceWindows() {
    // By the outer frames: the frames a window manager draws count, so the
    // two windows touch and both stay wholly on the work area.
    const QSize editorOuter = OuterSize(this);
    const WindowLayout layout = SideBySide(Application::WorkArea().size(), editorOuter.width());
    SetOuterGeometry(this, QRect(layout.EditorTopLeft, editorOuter));
    SetOuterGeometry(Form1, layout.MapViewFrame);
}
