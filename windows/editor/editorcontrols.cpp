#include "windows/editor/editorcontrols.h"

#include "windows/common/placedbutton.h"
#include "windows/editor/stepbuttons.h"
#include "platform/radiogroup.h"
#include "platform/shorteneditems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <map>

void EditorControls::Create(QWidget* window) {
    MapLabel = new QLabel(QStringLiteral("Карта:"), window);
    MapLabel->setGeometry(8, 8, 33, 13);
    MapSelector = new QComboBox(window);
    MapSelector->setEditable(true);
    MapSelector->setMaxVisibleItems(20);
    MapSelector->setInsertPolicy(QComboBox::NoInsert);
    MapSelector->setGeometry(48, 8, 249, 21);
    AddMap = MakeButton(window, "Добавить", 8, 32, 75, 25);
    DeleteMap = MakeButton(window, "Удалить", 88, 32, 75, 25);
    OpenMap = MakeButton(window, "Перейти (открыть)", 192, 32, 107, 25);
    PictureList = new QListWidget(window);
    PictureList->setGeometry(8, 64, 121, 121);
    PictureList->setItemDelegate(new ShortenedItemDelegate(PictureList));  // a name of megabytes stays quick
    // One line of one font each, as a list box of fixed item height: a map
    // of 100,000 pictures is not measured item by item when the list shows.
    PictureList->setUniformItemSizes(true);
    // A list box cuts a long name at its edge and has no sideways bar; with
    // one item size for all, Qt would put "…" on a long name instead.
    PictureList->setTextElideMode(Qt::ElideNone);
    PictureList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddPicture = MakeButton(window, "Добавить", 144, 64, 75, 25);
    DeletePicture = MakeButton(window, "Удалить", 224, 64, 75, 25);
    MoveWhat = new RadioGroup(QStringLiteral("Перемещать"), {QStringLiteral("Картинку"), QStringLiteral("Всю карту (поле)")}, window);
    MoveWhat->setGeometry(176, 96, 121, 49);
    MoveWhat->SetItemIndex(0);
    for (size_t i = 0; i < kStepButtons.size(); ++i)
        StepButtons[i] = MakeButton(window, StepButtonCaption(kStepButtons[i]).toUtf8().constData(), kStepButtons[i].Left,
                                    kStepButtons[i].Top, 33, 25);
    ReloadPicture = MakeButton(window, "Обновить картинку", 176, 160, 121, 25);
    ShowCutter = MakeButton(window, "Вырезка картинок...", 8, 224, 121, 25);
    Outline = MakeButton(window, "Обвести картинку", 8, 256, 97, 25);
    OutlineAll = MakeButton(window, "все", 104, 256, 25, 25);
    SaveCoordinates = MakeButton(window, "Сохранить координаты", 8, 288, 121, 25);
    NameHints = new QCheckBox(QStringLiteral("Всплывающая подсказка"), window);
    NameHints->setGeometry(8, 320, 153, 17);
    SetTabOrder();
}

void EditorControls::SetTabOrder() {
    // The designed tab positions; the step buttons take 2 .. 17.
    std::map<int, QWidget*> order = {
        {0, AddPicture},     {1, DeletePicture}, {18, MoveWhat},  {19, PictureList}, {20, SaveCoordinates},
        {21, ReloadPicture}, {22, ShowCutter},   {23, NameHints}, {24, Outline},     {25, OutlineAll},
        {26, MapSelector},   {27, AddMap},       {28, DeleteMap}, {29, OpenMap},
    };
    for (size_t i = 0; i < StepButtons.size(); ++i) order[int(2 + i)] = StepButtons[i];
    QWidget* previous = nullptr;
    for (const auto& [position, widget] : order) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
