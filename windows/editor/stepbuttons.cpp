/*
 * Words a step button's caption and tooltip from its offsets alone, so both follow the table when
 * a step changes.
 */
#include "windows/editor/stepbuttons.h"

#include "windows/common/pointstext.h"

#include <cstdlib>

namespace {

// The sum works because each table entry moves along one axis: {-100, 0} gives 100.
int Distance(const StepButton& button) { return std::abs(button.Dx) + std::abs(button.Dy); }

// Negative Dy is up; {0, 10} passes all three tests and ends as down.
const char* Direction(const StepButton& button) {
    if (button.Dy < 0) return "вверх";
    if (button.Dx < 0) return "влево";
    if (button.Dx > 0) return "вправо";
    return "вниз";
}

}  // namespace

QString StepButtonCaption(const StepButton& button) { return QString::number(Distance(button)); }

QString StepButtonToolTip(const StepButton& button, bool field) {
    const QString what = field ? QStringLiteral("Сдвинуть всю карту (все картинки) ")
                               : QStringLiteral("Сдвинуть выбранную картинку ");
    return what + QString::fromUtf8(Direction(button)) + QLatin1Char(' ') + PointsText(Distance(button));
}
