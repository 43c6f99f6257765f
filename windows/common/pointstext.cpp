/*
 * Only exactly 1 takes the singular; any other step fills the plural.
 */
#include "windows/common/pointstext.h"

QString PointsText(int step) {
    return step == 1 ? QStringLiteral("на 1 точку") : QStringLiteral("на %1 точек").arg(step);
}
