/*
 * Free functions without state, built around ToView, whose floor decides where a map pixel lands.
 * Fit and ToMap first divide, then correct the result by asking ToView, so a rounded division
 * cannot disagree with it.
 */
#include "picture/mapzoom.h"

#include <algorithm>
#include <cmath>

namespace MapZoom {

namespace {

// Zooms are compared with room for the rounding of a division.
constexpr double kSame = 1e-9;

double Clamp(double z) { return std::clamp(z, kLeast, kMost); }

}  // namespace

double StepIn(double z) {
    double step = kLeast;
    while (step <= z * (1 + kSame) && step < kMost) step *= 2;
    return std::max(step, Clamp(z));
}

// With fit 0.3 the floor halves from 1 to 0.25. From z 0.3 the step is 0.25; from 0.25 it would be
// 0.125, below the floor, so z stays.
double StepOut(double z, double fit) {
    double floor = 1.0;
    while (floor > fit * (1 + kSame) && floor > kLeast) floor /= 2;
    double step = kMost;
    while (step >= z * (1 - kSame) && step > kLeast) step /= 2;
    if (step < floor * (1 - kSame)) return std::min(z, floor);
    return step;
}

double Fit(const Rect& area, int viewWidth, int viewHeight) {
    if (area.Empty() || viewWidth <= 0 || viewHeight <= 0) return 1.0;
    const double width = double(area.Right - area.Left);
    const double height = double(area.Bottom - area.Top);
    double z = Clamp(std::min(double(viewWidth) / width, double(viewHeight) / height));
    // The last pixel must fit too, whatever the division rounded.
    while (z > kLeast && (ToView(area.Right, z) - ToView(area.Left, z) > viewWidth ||
                          ToView(area.Bottom, z) - ToView(area.Top, z) > viewHeight))
        z = std::nextafter(z, 0.0);
    return z;
}

int64_t ToView(int64_t m, double z) {
    if (z == 1.0) return m;
    return int64_t(std::floor(double(m) * z));
}

int64_t ToMap(int64_t v, double z) {
    if (z == 1.0) return v;
    // The map pixel whose place holds v: the last m with ToView(m) <= v.
    int64_t m = int64_t(std::floor(double(v) / z));
    while (ToView(m + 1, z) <= v) ++m;
    while (ToView(m, z) > v) --m;
    return m;
}

int64_t AnchoredScroll(int64_t scroll, int pointer, double z, double to) {
    // Scroll 100, pointer 50, zoom 1 to 2: point 150 lands at 300, so the scroll is 250. The
    // result may be negative; no range is applied here.
    const double mapPoint = double(scroll + pointer) / z;
    return int64_t(std::llround(mapPoint * to)) - pointer;
}

int ReducedLevel(double z) {
    int k = 0;
    while (k < 62 && double(int64_t(1) << (k + 1)) * z <= 1.0 + kSame) ++k;
    return k;
}

int DragDistance(int pointerMoved, double z) {
    if (z == 1.0) return pointerMoved;
    const double moved = std::round(double(pointerMoved) / z);
    // Clamped while still a double, as converting one beyond int's range is undefined.
    return int(std::clamp(moved, double(INT32_MIN), double(INT32_MAX)));
}

QString PercentOf(double z) {
    QString number = QString::number(z * 100.0, 'g', 3);
    number.replace(QLatin1Char('.'), QLatin1Char(','));
    return number + QStringLiteral(" %");
}

}  // namespace MapZoom
