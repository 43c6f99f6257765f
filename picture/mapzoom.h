#pragma once
// The arithmetic of the map view's zoom, without a window: the zoom steps,
// the zoom that shows the whole map, keeping a point under the pointer, and
// turning view pixels into map pixels and back.
//
// A zoom z shows map pixel x at view pixel floor(x * z) - scroll, where
// scroll is the scroll bar's value, counted in view pixels. Map pixels are
// what tiles and map files keep; zooming never changes one.

#include <QString>
#include <cstdint>

namespace MapZoom {

// A rectangle of map pixels, right and bottom exclusive.
struct Rect {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
    bool Empty() const { return Left >= Right || Top >= Bottom; }
};

constexpr double kMost = 8.0;             // 800 %
constexpr double kLeast = 1.0 / 65536.0;  // a map of billions of pixels still fits

// The next step in: the smallest power of 2 above z, at most kMost.
double StepIn(double z);
// The next step out: the largest power of 2 below z, but never past the step
// at which the whole map fits (the largest power of 2 not above fit, and not
// above 1). Stays at z when it is there already.
double StepOut(double z, double fit);

// The largest zoom at which the map pixels of area fit into a view of
// viewWidth x viewHeight, within [kLeast, kMost]; 1 for an empty area or view.
double Fit(const Rect& area, int viewWidth, int viewHeight);

// The view pixel that shows map pixel m's left or top edge.
int64_t ToView(int64_t m, double z);
// The map pixel under view pixel v (both counted from the scroll origin).
int64_t ToMap(int64_t v, double z);

// The scroll value that keeps what lies under view point pointer (counted
// from the view's edge) there when the zoom goes from z to to.
int64_t AnchoredScroll(int64_t scroll, int pointer, double z, double to);

// The reduced picture level drawn at zoom z < 1: the largest k with
// 2^k <= 1 / z, so that what is drawn is at most twice its place. 0 at z >= 1.
int ReducedLevel(double z);

// How far a drag has moved its picture, in map pixels, when the pointer has
// moved pointerMoved view pixels at zoom z: rounded to the nearest map pixel
// (halves away from zero), so the picture stays under the pointer.
int DragDistance(int pointerMoved, double z);

// z as a person reads it: "25 %", "12,5 %", "800 %" (at most three digits
// that matter, a decimal comma).
QString PercentOf(double z);

}  // namespace MapZoom
