/*
 * Gives the buttons of the editor and the cutter their hover texts. Most are fixed and set once,
 * while those of the step and edge buttons are put together from tables in which entry i describes
 * button i of StepButtons or EdgeButtons. The editor's step texts also depend on the mode in
 * RadioGroup1, so they are built again whenever one of its radio buttons toggles. The widgets must
 * exist before either function is called.
 */
#include "windows/editor/buttontooltips.h"

#include "windows/editor/Unit2.h"
#include "windows/cutter/Unit3.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace {

// "на 1 точку", "на 10 точек".
QString Points(int step) {
    // Two word forms are enough for the steps in the tables, 1, 10, 100 and 1000. A step such as 2
    // would need a third Russian form.
    return step == 1 ? QStringLiteral("на 1 точку") : QStringLiteral("на %1 точек").arg(step);
}

// Direction is UTF-8 and is decoded when the text is built. A change in the button order needs the
// same change in the table, or the hints describe the wrong buttons.
struct StepHint {
    const char* Direction;
    int Step;
};

// Button3 .. Button18, in the order of the editor's step buttons.
constexpr std::array<StepHint, 16> kStepHints = {{
    {"вверх", 1000}, {"вверх", 100}, {"вверх", 10}, {"вверх", 1},
    {"влево", 1000}, {"влево", 100}, {"влево", 10}, {"влево", 1},
    {"вправо", 1}, {"вправо", 10}, {"вправо", 100}, {"вправо", 1000},
    {"вниз", 1}, {"вниз", 10}, {"вниз", 100}, {"вниз", 1000},
}};

void SetStepToolTips(TForm2& editor) {
    // Index 1 means the whole map moves; any other value gives the text for the selected picture.
    const bool field = editor.RadioGroup1->ItemIndex() == 1;
    const QString what = field ? QStringLiteral("Сдвинуть всю карту (все картинки) ")
                               : QStringLiteral("Сдвинуть выбранную картинку ");
    // In picture mode entry 0 gives «Сдвинуть выбранную картинку вверх на 1000 точек».
    for (size_t i = 0; i < kStepHints.size(); ++i)
        editor.StepButtons[i]->setToolTip(what + QString::fromUtf8(kStepHints[i].Direction) + QLatin1Char(' ') +
                                          Points(kStepHints[i].Step));
}

// Direction is the way the named edge travels, so the same word can widen the cut-out on one side
// and narrow it on the other: «правее» narrows at the left edge and widens at the right.
struct EdgeHint {
    const char* Edge;
    const char* Direction;
    int Step;
};

// Button2 .. Button17 of the cutter: a minus caption narrows the cut-out on
// that side, a plain one widens it.
constexpr std::array<EdgeHint, 16> kEdgeHints = {{
    {"Левый край", "правее", 10}, {"Левый край", "правее", 1}, {"Левый край", "левее", 1}, {"Левый край", "левее", 10},
    {"Верхний край", "ниже", 10}, {"Верхний край", "ниже", 1}, {"Верхний край", "выше", 1}, {"Верхний край", "выше", 10},
    {"Правый край", "левее", 10}, {"Правый край", "левее", 1}, {"Правый край", "правее", 1}, {"Правый край", "правее", 10},
    {"Нижний край", "выше", 10}, {"Нижний край", "выше", 1}, {"Нижний край", "ниже", 1}, {"Нижний край", "ниже", 10},
}};

}  // namespace

void SetEditorToolTips(TForm2& editor) {
    editor.Button24->setToolTip(QStringLiteral("Добавить название карты в список карт"));
    editor.Button25->setToolTip(QStringLiteral("Убрать выбранную карту из списка карт (файл карты остаётся)"));
    editor.Button26->setToolTip(QStringLiteral("Открыть карту, название которой стоит в поле «Карта»"));
    editor.Button1->setToolTip(QStringLiteral("Добавить картинку в карту (карта сразу записывается)"));
    editor.Button2->setToolTip(
        QStringLiteral("Удалить выбранную картинку из карты, спросив сначала (файл картинки остаётся) — Delete"));
    editor.Button20->setToolTip(QStringLiteral("Заново прочитать выбранную картинку из её файла — F5"));
    editor.Button21->setToolTip(QStringLiteral("Открыть окно вырезки картинок"));
    editor.Button22->setToolTip(QStringLiteral("Обвести выбранную картинку красной рамкой"));
    editor.Button23->setToolTip(QStringLiteral("Обвести красной рамкой все картинки карты"));
    editor.Button19->setToolTip(
        QStringLiteral("Записать в файл карты место выбранной картинки\n"
                       "Ctrl+S — записать места всех перемещённых картинок\n"
                       "Надпись подчёркнута красным, когда есть перемещения, не записанные в файл"));
    editor.CheckBox1->setToolTip(QStringLiteral("Показывать имя картинки на карте, когда над ней стоит мышь"));
    // The first texts are set here, since the connections below act only on a later change.
    SetStepToolTips(editor);
    // The step buttons follow the mode.
    QPointer<TForm2> form(&editor);
    // Only radio buttons present now are connected; one added later would not refresh the texts. A
    // change of mode toggles both the button left and the button chosen, so the texts are simply
    // set twice.
    for (QRadioButton* item : editor.RadioGroup1->findChildren<QRadioButton*>())
        QObject::connect(item, &QRadioButton::toggled, &editor, [form] {
            if (form) SetStepToolTips(*form);
        });
}

void SetCutterToolTips(TForm3& cutter) {
    cutter.Button1->setToolTip(QStringLiteral("Открыть картинку BMP, из которой вырезать"));
    // Here the distance comes before the direction: entry 0 gives «Левый край: на 10 точек
    // правее».
    for (size_t i = 0; i < kEdgeHints.size(); ++i)
        cutter.EdgeButtons[i]->setToolTip(QString::fromUtf8(kEdgeHints[i].Edge) + QStringLiteral(": ") +
                                          Points(kEdgeHints[i].Step) + QLatin1Char(' ') +
                                          QString::fromUtf8(kEdgeHints[i].Direction));
    cutter.Button18->setToolTip(QStringLiteral("Сохранить вырезку как картинку в папку img программы"));
    cutter.CheckBox1->setToolTip(
        QStringLiteral("При загрузке сразу срезать поля шириной из полей «Слева», «Сверху», «Справа», «Снизу»"));
}
