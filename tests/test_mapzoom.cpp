// The zoom arithmetic of the map view: steps, the whole-map zoom, the point
// under the pointer, view and map pixels, and drags measured in map pixels.
#include "picture/mapzoom.h"
#include "picture/tiledrag.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

TEST(MapZoomSteps, GoByPowersOfTwoBetween800PercentAndWhereTheMapFits) {
    struct Case {
        double From;
        double Fit;  // the whole-map zoom of the map shown
        double In;
        double Out;
    };
    const Case cases[] = {
        {1.0, 0.3, 2.0, 0.5},      {2.0, 0.3, 4.0, 1.0},  {8.0, 0.3, 8.0, 4.0},
        {0.5, 0.3, 1.0, 0.25},     {0.25, 0.3, 0.5, 0.25},  // 25 % is where it fits: no further
        {0.3, 0.3, 0.5, 0.25},                              // from the whole-map zoom itself
        {1.0, 3.0, 2.0, 1.0},                               // a small map fits at 100 % already
        {1.0 / 1024, 0.001, 1.0 / 512, 1.0 / 1024},
        {0.1, 0.5, 0.125, 0.1},  // zoomed out further than a step would (a larger view since)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " fit " << c.Fit);
        EXPECT_DOUBLE_EQ(MapZoom::StepIn(c.From), c.In);
        EXPECT_DOUBLE_EQ(MapZoom::StepOut(c.From, c.Fit), c.Out);
    }
}

TEST(MapZoomFit, IsTheLargestZoomAtWhichTheRectangleFitsNotAPowerOfTwo) {
    struct Case {
        MapZoom::Rect Area;
        int ViewWidth;
        int ViewHeight;
        double Expected;
    };
    const Case cases[] = {
        {{0, 0, 4000, 3000}, 500, 400, 0.125},
        {{1000, 0, 4000, 3000}, 500, 400, 400.0 / 3000},  // from the leftmost picture, not the origin
        {{0, 0, 999, 10}, 500, 400, 500.0 / 999},
        {{0, 0, 10, 10}, 500, 400, 8.0},  // never past 800 %
        {{0, 0, 0, 0}, 500, 400, 1.0},    // no pictures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Area.Right << " x " << c.Area.Bottom);
        const double z = MapZoom::Fit(c.Area, c.ViewWidth, c.ViewHeight);
        EXPECT_NEAR(z, c.Expected, 1e-9);
        if (c.Area.Empty()) continue;
        // Every pixel of the rectangle lands in the view.
        EXPECT_LE(MapZoom::ToView(c.Area.Right, z) - MapZoom::ToView(c.Area.Left, z), c.ViewWidth);
        EXPECT_LE(MapZoom::ToView(c.Area.Bottom, z) - MapZoom::ToView(c.Area.Top, z), c.ViewHeight);
    }
}

TEST(MapZoomPixels, ViewAndMapPixelsAgreeBothWays) {
    for (const double z : {8.0, 2.0, 1.0, 0.5, 0.25, 0.3, 1.0 / 3, 0.999}) {
        SCOPED_TRACE(z);
        // Enlarged, the view pixel where a map pixel begins lies in that map pixel.
        if (z >= 1)
            for (int64_t m = -40; m <= 40; ++m) EXPECT_EQ(MapZoom::ToMap(MapZoom::ToView(m, z), z), m);
        for (int64_t v = -40; v <= 40; ++v) {
            const int64_t m = MapZoom::ToMap(v, z);
            EXPECT_LE(MapZoom::ToView(m, z), v);
            EXPECT_GT(MapZoom::ToView(m + 1, z), v);
        }
    }
}

TEST(MapZoomAnchor, ThePointUnderThePointerStaysThere) {
    struct Case {
        int64_t Scroll;
        int Pointer;
        double From;
        double To;
    };
    const Case cases[] = {
        {0, 250, 1.0, 0.5},    {300, 17, 1.0, 2.0},   {1200, 499, 0.25, 1.0}, {7, 3, 8.0, 0.125},
        {1000, 0, 0.3, 0.5},   {0, 0, 1.0, 0.25},     {55, 123, 0.5, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scroll << " " << c.Pointer << " " << c.From << " -> " << c.To);
        const double before = double(c.Scroll + c.Pointer) / c.From;
        const int64_t scroll = MapZoom::AnchoredScroll(c.Scroll, c.Pointer, c.From, c.To);
        const double after = double(scroll + c.Pointer) / c.To;
        // Within half a view pixel at the new zoom.
        EXPECT_LE(std::abs(after - before), 0.5 / c.To + 1e-9);
    }
}

TEST(MapZoomLevels, AReducedPictureIsAtMostTwiceItsPlace) {
    const std::vector<std::pair<double, int>> cases = {
        {8.0, 0}, {1.0, 0}, {0.99, 0}, {0.5, 1}, {0.3, 1}, {0.25, 2}, {0.2, 2}, {0.125, 3}, {1.0 / 1000, 9}};
    for (const auto& [z, level] : cases) EXPECT_EQ(MapZoom::ReducedLevel(z), level) << z;
}

TEST(MapZoomText, ShowsThePercentAsAPersonReadsIt) {
    EXPECT_EQ(MapZoom::PercentOf(0.25), QStringLiteral("25 %"));
    EXPECT_EQ(MapZoom::PercentOf(8.0), QStringLiteral("800 %"));
    EXPECT_EQ(MapZoom::PercentOf(0.125), QStringLiteral("12,5 %"));
    EXPECT_EQ(MapZoom::PercentOf(500.0 / 3000), QStringLiteral("16,7 %"));
}

// A drag at zoom z moves a picture as far as 100 % would for the pointer's
// movement divided by z, rounded, however many steps the pointer took.
TEST(TileDragAtAZoom, MovesByThePointersMovementDividedByTheZoom) {
    struct Case {
        double Zoom;
        QPoint Pointer;   // the whole movement
        QPoint Expected;  // map pixels
    };
    const Case cases[] = {
        {0.25, {37, 21}, {148, 84}}, {0.5, {37, -21}, {74, -42}}, {2.0, {37, 21}, {19, 11}},
        {2.0, {-37, -21}, {-19, -11}}, {4.0, {37, 21}, {9, 5}},    {4.0, {1, 2}, {0, 1}},
        {1.0, {37, 21}, {37, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zoom << ": " << c.Pointer.x() << ", " << c.Pointer.y());
        for (const int steps : {1, 3, c.Pointer.manhattanLength()}) {
            TileDrag drag;
            drag.Begin(TileDrag::Kind::Picture, 0, {500, 500});
            QPoint moved;
            for (int s = 1; s <= steps; ++s) moved += drag.Follow(QPoint(500, 500) + c.Pointer * s / steps, c.Zoom);
            EXPECT_EQ(moved, c.Expected) << steps << " steps";
            // Esc takes back exactly what was moved.
            EXPECT_EQ(drag.Undo(), -c.Expected);
        }
    }
}

TEST(TileDragAtAZoom, AChangeOfZoomMidwayCountsFromThere) {
    TileDrag drag;
    drag.Begin(TileDrag::Kind::Field, -1, {0, 0});
    QPoint moved = drag.Follow({3, 0}, 2.0);  // 1.5 -> 2
    moved += drag.Follow({10, 0}, 0.5);       // 7 pointer pixels more at 50 %: 14
    EXPECT_EQ(moved, QPoint(16, 0));
    EXPECT_EQ(drag.Undo(), QPoint(-16, 0));
}

}  // namespace
