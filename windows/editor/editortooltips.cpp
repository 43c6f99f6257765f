/*
 * Gives the editor's buttons and the hint check box their tooltips. Most texts are set once; those
 * of the step buttons depend on the chosen mode and are set again whenever a radio button of the
 * mode group toggles. The controls must already be made, since their pointers are used untested.
 */
#include "windows/editor/editortooltips.h"

#include "windows/editor/editorcontrols.h"
#include "windows/editor/stepbuttons.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Reads the mode afresh on each call, so if one change of mode toggles several radio buttons, the
// last call settles the texts. Button i takes its text from entry i of kStepButtons, so both must
// keep one order.
void SetStepToolTips(const EditorControls& controls) {
    const bool field = controls.MoveWhat->ItemIndex() == 1;
    for (size_t i = 0; i < kStepButtons.size(); ++i)
        controls.StepButtons[i]->setToolTip(StepButtonToolTip(kStepButtons[i], field));
}

}  // namespace

void SetEditorToolTips(const EditorControls& controls, QObject* context) {
    const EditorControls& c = controls;
    c.AddMap->setToolTip(QStringLiteral("Добавить название карты в список карт"));
    c.DeleteMap->setToolTip(QStringLiteral("Убрать выбранную карту из списка карт (файл карты остаётся)"));
    c.OpenMap->setToolTip(QStringLiteral("Открыть карту, название которой стоит в поле «Карта»"));
    c.AddPicture->setToolTip(QStringLiteral("Добавить картинку в карту (карта сразу записывается)"));
    c.DeletePicture->setToolTip(
        QStringLiteral("Удалить выбранную картинку из карты, спросив сначала (файл картинки остаётся) — Delete"));
    c.ReloadPicture->setToolTip(QStringLiteral("Заново прочитать выбранную картинку из её файла — F5"));
    c.ShowCutter->setToolTip(QStringLiteral("Открыть окно вырезки картинок"));
    c.Outline->setToolTip(QStringLiteral("Обвести выбранную картинку красной рамкой"));
    c.OutlineAll->setToolTip(QStringLiteral("Обвести красной рамкой все картинки карты"));
    c.SaveCoordinates->setToolTip(
        QStringLiteral("Записать в файл карты место выбранной картинки\n"
                       "Ctrl+S — записать места всех перемещённых картинок\n"
                       "Надпись подчёркнута красным, когда есть перемещения, не записанные в файл"));
    c.NameHints->setToolTip(QStringLiteral("Показывать имя картинки на карте, когда над ней стоит мышь"));
    // Sets the texts for the mode chosen now, as the connections below act only on a later toggle.
    // They hold controls by reference, so it must live at least as long as context.
    SetStepToolTips(c);
    // The step buttons follow the mode.
    for (QRadioButton* item : c.MoveWhat->findChildren<QRadioButton*>())
        QObject::connect(item, &QRadioButton::toggled, context, [&controls] { SetStepToolTips(controls); });
}
