/*
 * Gives the cutter's buttons and check boxes their tooltips; the controls must exist already, so
 * the cutter calls it after creating them.
 */
#include "windows/cutter/cuttertooltips.h"

#include "windows/cutter/edgebuttons.h"
#include "windows/cutter/picturecutter.h"

#include <QCheckBox>
#include <QPushButton>

void SetCutterToolTips(PictureCutter& cutter) {
    cutter.Load->setToolTip(QStringLiteral("Открыть страницу (BMP, PNG, JPEG или TIFF), из которой вырезать"));
    // One index serves both arrays because the cutter builds its edge buttons from this table in
    // the same order.
    for (size_t i = 0; i < kEdgeButtons.size(); ++i) cutter.EdgeButtons[i]->setToolTip(EdgeButtonToolTip(kEdgeButtons[i]));
    cutter.Save->setToolTip(QStringLiteral("Сохранить вырезку как картинку в папку img программы"));
    cutter.AutoCutOnLoad->setToolTip(
        QStringLiteral("При загрузке сразу срезать поля шириной из полей «Слева», «Сверху», «Справа», «Снизу»"));
    cutter.CutWholePage->setToolTip(
        QStringLiteral("Нарезать всю страницу на куски (ряды × столбцы или размер куска) и поставить их на открытую карту"));
}
