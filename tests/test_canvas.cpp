// The drawing surface's raster rules: lines without their end pixel, arcs
// counter-clockwise inside an exclusive box, flood fill up to a border.

#include "platform/canvas.h"

#include <QPoint>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kInk = qRgb(1, 0, 0);

std::set<std::pair<int, int>> InkedPixels(const Canvas& canvas, QRgb ink = kInk) {
    std::set<std::pair<int, int>> inked;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) == (ink & RGB_MASK)) inked.insert({x, y});
    return inked;
}

TEST(Canvas, ColoursKeepRedInTheLowestByte) {
    EXPECT_EQ(ColorToRgb(0x0000FF), qRgb(255, 0, 0));
    EXPECT_EQ(ColorToRgb(0x00FF00), qRgb(0, 255, 0));
    EXPECT_EQ(ColorToRgb(0x00FFFF), qRgb(255, 255, 0));
    EXPECT_EQ(ColorToRgb(1), qRgb(1, 0, 0));
    EXPECT_EQ(ColorToRgb(0xFF123456), qRgb(0x56, 0x34, 0x12));
}

// A line covers its start pixel and not its end pixel: one pixel per step
// along its major axis, each within half a pixel of the true line.
TEST(Canvas, LineCoversStartNotEnd) {
    struct Case {
        QPoint from, to;
    };
    const std::vector<Case> cases = {
        {{2, 5}, {12, 5}}, {{12, 5}, {2, 5}}, {{4, 1}, {4, 14}}, {{4, 14}, {4, 1}}, {{1, 1}, {13, 13}},
        {{13, 1}, {1, 13}}, {{0, 0}, {14, 5}}, {{14, 9}, {1, 3}}, {{2, 14}, {5, 0}}, {{7, 7}, {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x() << "," << c.from.y() << ")-(" << c.to.x() << ","
                                        << c.to.y() << ")");
        Canvas canvas(16, 16);
        canvas.SetPenColor(kInk);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(canvas.PenPos(), c.to);
        const auto inked = InkedPixels(canvas);
        const int dx = c.to.x() - c.from.x(), dy = c.to.y() - c.from.y();
        const int steps = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(int(inked.size()), steps);
        if (steps == 0) continue;
        EXPECT_TRUE(inked.count({c.from.x(), c.from.y()}));
        EXPECT_FALSE(inked.count({c.to.x(), c.to.y()}));
        for (const auto& [x, y] : inked) {
            if (std::abs(dx) >= std::abs(dy))
                EXPECT_LE(std::abs(c.from.y() + double(x - c.from.x()) * dy / dx - y), 0.5) << x << "," << y;
            else
                EXPECT_LE(std::abs(c.from.x() + double(y - c.from.y()) * dx / dy - x), 0.5) << x << "," << y;
        }
    }
}

TEST(Canvas, LinesJoinWithoutGapsOrOverlap) {
    Canvas canvas(20, 20);
    canvas.SetPenColor(kInk);
    canvas.MoveTo(2, 2);
    canvas.LineTo(15, 2);
    canvas.LineTo(15, 15);
    canvas.LineTo(2, 15);
    canvas.LineTo(2, 2);
    EXPECT_EQ(InkedPixels(canvas).size(), 4u * 13);
}

// Equal rays draw the whole ellipse; it stays inside the box, whose right
// and bottom edges are not part of it, and it is symmetric and closed.
TEST(Canvas, WholeEllipseFillsItsExclusiveBox) {
    for (const QRect box : {QRect(3, 4, 10, 10), QRect(1, 1, 15, 9), QRect(2, 2, 7, 13)}) {
        Canvas canvas(20, 20);
        canvas.SetPenColor(kInk);
        canvas.Arc(box.left(), box.top(), box.left() + box.width(), box.top() + box.height(), 0, 0, 0, 0);
        const auto inked = InkedPixels(canvas);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (const auto& [x, y] : inked) {
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            EXPECT_TRUE(inked.count({box.left() + box.right() - x, y})) << "mirror of " << x << "," << y;
            EXPECT_TRUE(inked.count({x, box.top() + box.bottom() - y})) << "mirror of " << x << "," << y;
        }
        EXPECT_EQ(QRect(QPoint(minX, minY), QPoint(maxX, maxY)), box);
        // Closed: a fill from the centre never reaches the picture's corner.
        canvas.FloodFill(box.center().x(), box.center().y(), kInk, qRgb(0, 0, 255));
        EXPECT_EQ(canvas.Pixel(0, 0), kWhite & RGB_MASK);
        EXPECT_EQ(canvas.Pixel(box.center().x(), box.center().y()), qRgb(0, 0, 255) & RGB_MASK);
    }
}

// From the ray through the first point counter-clockwise to the ray through
// the second: right-to-top is a quarter, top-to-right the other three.
TEST(Canvas, ArcRunsCounterClockwise) {
    // The box (0, 0)-(11, 11) has its centre at (5, 5).
    Canvas quarter(12, 12), rest(12, 12);
    quarter.SetPenColor(kInk);
    rest.SetPenColor(kInk);
    quarter.Arc(0, 0, 11, 11, 10, 5, 5, 0);
    rest.Arc(0, 0, 11, 11, 5, 0, 10, 5);
    const auto a = InkedPixels(quarter), b = InkedPixels(rest);
    for (const auto& [x, y] : a) {
        EXPECT_GE(x, 5) << x << "," << y;
        EXPECT_LE(y, 5) << x << "," << y;
    }
    EXPECT_TRUE(a.count({10, 5}) && a.count({5, 0}));
    EXPECT_GT(b.size(), 2 * a.size());
    EXPECT_TRUE(b.count({0, 5}) && b.count({5, 10}));
    EXPECT_FALSE(b.count({8, 1}) || b.count({9, 2}));
    // Together they are the whole ellipse.
    Canvas whole(12, 12);
    whole.SetPenColor(kInk);
    whole.Arc(0, 0, 11, 11, 1, 1, 1, 1);
    auto joined = a;
    joined.insert(b.begin(), b.end());
    EXPECT_EQ(joined, InkedPixels(whole));
}

TEST(Canvas, ArcLeavesThePenWhereItWas) {
    Canvas canvas(12, 12);
    canvas.MoveTo(3, 4);
    canvas.Arc(0, 0, 10, 10, 9, 5, 5, 0);
    EXPECT_EQ(canvas.PenPos(), QPoint(3, 4));
}

// Fill spreads to 4-connected pixels of any colour but the border's.
TEST(Canvas, FloodFillStopsAtTheBorderColourOnly) {
    Canvas canvas(10, 10);
    canvas.SetPenColor(kInk);
    // A diagonal border: 4-connected fill cannot slip between its pixels.
    canvas.MoveTo(0, 9);
    canvas.LineTo(10, -1);
    canvas.FillRect(QRect(1, 1, 2, 2), qRgb(0, 200, 0));  // another colour on the way
    const QRgb fill = qRgb(0, 0, 255);
    canvas.FloodFill(1, 1, kInk, fill);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const QRgb expected = x + y < 9 ? fill : x + y == 9 ? kInk : kWhite;
            EXPECT_EQ(canvas.Pixel(x, y), expected & RGB_MASK) << x << "," << y;
        }
}

TEST(Canvas, FloodFillEdgeStarts) {
    Canvas canvas(6, 6);
    canvas.FillRect(QRect(0, 0, 6, 6), kInk);
    canvas.FloodFill(2, 2, kInk, qRgb(0, 0, 255));  // starting on the border: nothing
    EXPECT_EQ(InkedPixels(canvas).size(), 36u);
    Canvas same(6, 6);
    same.FloodFill(2, 2, kInk, kWhite);  // the fill colour already there: still ends
    EXPECT_EQ(InkedPixels(same, kWhite).size(), 36u);
    Canvas outside(6, 6);
    outside.FloodFill(-1, 9, kInk, qRgb(0, 0, 255));
    EXPECT_EQ(InkedPixels(outside, kWhite).size(), 36u);
}

TEST(Canvas, CopyRectCopiesOrStretches) {
    QImage source(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.setPixel(x, y, qRgb(x * 60, y * 60, 7));
    Canvas canvas(10, 10);
    canvas.CopyRect(QRect(5, 6, 2, 2), source, QRect(1, 2, 2, 2));
    EXPECT_EQ(canvas.Pixel(5, 6), qRgb(60, 120, 7) & RGB_MASK);
    EXPECT_EQ(canvas.Pixel(6, 7), qRgb(120, 180, 7) & RGB_MASK);
    EXPECT_EQ(canvas.Pixel(7, 7), kWhite & RGB_MASK);
    canvas.CopyRect(QRect(0, 0, 8, 8), source, QRect(0, 0, 4, 4));
    EXPECT_EQ(canvas.Pixel(1, 1), qRgb(0, 0, 7) & RGB_MASK);
    EXPECT_EQ(canvas.Pixel(7, 6), qRgb(180, 180, 7) & RGB_MASK);
}

}  // namespace
