/*
 * Turns a label's size and a tail corner into the balloon's measurements, then paints the balloon
 * from them. tHint calls LayOutHint first, places its label and window by the result, and passes
 * the same layout and corner on to DrawHintPicture. Nothing is kept between the two calls.
 */
#include "lib/hintpicture.h"

#include "platform/canvas.h"

#include <algorithm>

namespace {
constexpr uint32_t kKeyColor = 0;      // see-through
constexpr uint32_t kOutlineColor = 1;  // looks black, is not keyed out

void Line(Canvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}
}  // namespace

HintLayout LayOutHint(QSize label, uint8_t tailCorner) {
    HintLayout layout;
    // A tail's tip stands 15 pixels beyond the frame, so a top tail needs T = 20 to start at row
    // 0. A 100 x 16 label with corner 0 gives W 105, H 36 and a 115 x 91 client; with corner 1 it
    // gives T 5, H 21 and 115 x 46, the tip at row 41.
    layout.T = tailCorner == 0 || tailCorner == 2 ? 20 : 5;
    // At least 20, so that the tail's 15-pixel base fits between x = 5 and x = W.
    layout.W = std::max(label.width() + 5, 20);
    layout.H = label.height() + layout.T;
    layout.LabelPos = QPoint(5, layout.T);
    layout.Client = QSize(layout.W + 10, 2 * layout.T + layout.H + 15);
    return layout;
}

QImage DrawHintPicture(const HintLayout& layout, uint8_t tailCorner, uint32_t fillColor) {
    const int T = layout.T, W = layout.W, H = layout.H;
    Canvas canvas(layout.Client.width(), layout.Client.height());
    canvas.FillRect(canvas.Image().rect(), ColorToRgb(kKeyColor));

    canvas.SetPenWidth(1);
    canvas.SetPenColor(ColorToRgb(kOutlineColor));
    Line(canvas, 5, T - 5, W + 1, T - 5);
    canvas.Arc(W - 4, T - 5, W + 6, T + 5, W + 5, T, W, T - 5);
    Line(canvas, W + 5, T, W + 5, H + 1);
    canvas.Arc(W - 4, H - 4, W + 6, H + 6, W, H + 5, W + 5, H);
    Line(canvas, 4, H + 5, W, H + 5);
    canvas.Arc(0, H - 4, 10, H + 6, 0, H, 5, H + 5);
    Line(canvas, 0, T - 1, 0, H);
    canvas.Arc(0, T - 5, 10, T + 5, 5, T - 5, 0, T);

    // Two sides in the outline colour, then the base in the fill colour, which
    // opens the frame into the tail.
    struct Tail {
        QPoint a, tip, b;
    };
    Tail tail;
    switch (tailCorner) {
        case 0: tail = {{W - 15, T - 5}, {W, T - 20}, {W, T - 5}}; break;
        case 1: tail = {{20, H + 5}, {5, H + 20}, {5, H + 5}}; break;
        case 2: tail = {{20, T - 5}, {5, T - 20}, {5, T - 5}}; break;
        case 3: tail = {{W - 15, H + 5}, {W, H + 20}, {W, H + 5}}; break;
        // Any other corner becomes 255, which skips the drawing below, where tail would be unset.
        default: tailCorner = 255; break;
    }
    if (tailCorner != 255) {
        canvas.MoveTo(tail.a.x(), tail.a.y());
        canvas.LineTo(tail.tip.x(), tail.tip.y());
        canvas.LineTo(tail.b.x(), tail.b.y());
        canvas.SetPenColor(ColorToRgb(fillColor));
        canvas.LineTo(tail.a.x(), tail.a.y());
    }

    // Must come last: it needs the finished outline, and the opened base to reach into the tail.
    canvas.FloodFill(6, T + 1, ColorToRgb(kOutlineColor), ColorToRgb(fillColor));
    return canvas.Image();
}
