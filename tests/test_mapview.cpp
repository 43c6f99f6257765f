// The map view: tiles painted in creation order, positions relative to what
// is visible, a scroll range that follows the tiles, hit-testing for hints.
#include "windows/mapview/mapview.h"
#include "picture/tilegrid.h"
#include "windows/mapview/picturetile.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QApplication>
#include "platform/text1251.h"
#include <gtest/gtest.h>

namespace {

// QImage leaves the pixels of a new image uninitialised, so the fill decides every colour the
// tests compare.
QImage Filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(color);
    return image;
}

// Each test gets a fresh view. Unless a test calls show(), the view stays hidden, and grabbing its
// viewport still paints it.
class MapViewTest : public ::testing::Test {
protected:
    // The viewport may be smaller than 400 by 300, so tests that depend on the visible size ask
    // the viewport for it.
    MapViewTest() { view.resize(400, 300); }
    // Left and top count from the visible corner, not from the map's origin: with the view
    // scrolled to 500, a left of 10 is map position 510. The view makes the tile and also destroys
    // it, so the pointer must not be used after DestroyTile or DestroyAllTiles.
    PictureTile* Tile(int left, int top, int width, int height, QColor color = Qt::red) {
        PictureTile* tile = view.AddTile();
        tile->SetLeft(left);
        tile->SetTop(top);
        tile->SetPicture(Filled(width, height, color));
        return tile;
    }
    MapView view;
};

TEST_F(MapViewTest, LaterTilesCoverEarlierOnes) {
    Tile(10, 10, 50, 50, Qt::red);
    Tile(40, 40, 50, 50, Qt::blue);
    // Added last, this tile would cover the blue one at 45, 45 if a tile without a picture painted
    // anything.
    PictureTile* empty = view.AddTile();  // no picture: shows nothing
    empty->SetLeft(45);
    empty->SetTop(45);
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::red));
    // Red covers 10 to 59 and blue 40 to 89 on both axes, so 45 lies in both and the later tile
    // wins; 85 is in blue alone and 95 is past both.
    EXPECT_EQ(shot.pixelColor(45, 45), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(85, 85), QColor(Qt::blue));
    EXPECT_NE(shot.pixelColor(95, 95), QColor(Qt::blue));
}

TEST_F(MapViewTest, DrawingOnAPictureShowsAfterRepaint) {
    PictureTile* tile = Tile(0, 0, 20, 20, Qt::white);
    // Picture() gives the tile's own image, not a copy, so the pixel changes in place; Repaint()
    // is then called to bring it to the view.
    tile->Picture().setPixelColor(3, 4, Qt::red);
    tile->Repaint();
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(3, 4), QColor(Qt::red));
    PictureTile* empty = view.AddTile();
    empty->GiveBlankPicture();
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(tile->Width(), 20);
}

TEST_F(MapViewTest, ScrollRangeFollowsTheTiles) {
    struct Case {
        int Left, Top, Width, Height;
        // The far edge of the tile, before the visible size is taken off: a tile at 1000 that is
        // 100 wide gives 1100. The first case ends at 20, inside the view, so its 0 means no
        // scrolling.
        int HorzMax, VertMax;  // as far as the view scrolls
    };
    for (const Case& c : std::vector<Case>{{-30, 10, 50, 20, 0, 0},
                                            {1000, 0, 100, 10, 1100, 10},
                                            {0, 2000, 10, 100, 10, 2100}}) {
        // The range depends on every tile in the view, so the previous case's tile has to go
        // first.
        view.DestroyAllTiles();
        Tile(c.Left, c.Top, c.Width, c.Height);
        view.UpdateScrollRange();
        const QSize visible = view.viewport()->size();
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), std::max(0, c.HorzMax - visible.width()));
        EXPECT_EQ(view.verticalScrollBar()->maximum(), std::max(0, c.VertMax - visible.height()));
        // Even the tile starting at -30 does not move the minimum: what lies left of the origin
        // cannot be scrolled to.
        EXPECT_EQ(view.horizontalScrollBar()->minimum(), 0);
    }
}

TEST_F(MapViewTest, PositionsAreRelativeToWhatIsVisible) {
    // This tile makes the field about 3010 by 2010, which leaves room to scroll a 400 by 300 view
    // to 500, 300.
    PictureTile* far = Tile(3000, 2000, 10, 10);
    view.ScrollTo(500, 300);
    EXPECT_EQ(view.HorzScrollPosition(), 500);
    // Scrolling moves the reported position the other way: 3000 - 500 = 2500 and 2000 - 300 =
    // 1700.
    EXPECT_EQ(far->Left(), 2500);
    EXPECT_EQ(far->Top(), 1700);
    PictureTile* placed = Tile(10, 20, 5, 5);  // placed while scrolled
    view.ScrollTo(0, 0);
    // Placed at 10, 20 while scrolled by 500, 300, the tile stands at 510, 320 once the view is
    // back at the origin.
    EXPECT_EQ(placed->Left(), 510);
    EXPECT_EQ(placed->Top(), 320);
    // The point is beyond the visible 400 by 300, yet the tile is found: hit-testing does not stop
    // at the edge of the view.
    EXPECT_EQ(view.TileAt(QPoint(512, 322)), placed);
}

TEST_F(MapViewTest, ShrinkingRangeScrollsBackKeepingMapPositions) {
    PictureTile* far = Tile(3000, 0, 10, 10);
    PictureTile* near = Tile(100, 0, 10, 10);
    view.ScrollTo(2000, 0);
    // Left() is 3000 - 2000 = 1000 here, so the tile goes to -1900 as seen, which is 100 on the
    // map.
    far->SetLeft(far->Left() - 2900);  // now at 100 + 2000 - 2900 ... from the origin: 100
    view.UpdateScrollRange();
    // Both tiles now end at 110, which fits in the view, so no scroll position but 0 is left.
    EXPECT_EQ(view.HorzScrollPosition(), 0);
    // Left() plus the scroll position is the place on the map. It must come out the same before
    // and after the view scrolls itself back, or tiles would drift.
    EXPECT_EQ(far->Left() + view.HorzScrollPosition(), 100);
    EXPECT_EQ(near->Left() + view.HorzScrollPosition(), 100);
}

TEST_F(MapViewTest, RemovingEveryTileScrollsBackToTheOrigin) {
    PictureTile* a = Tile(3000, 2000, 10, 10);
    PictureTile* b = Tile(2500, 1500, 10, 10);
    view.ScrollTo(800, 600);
    // After this, the tile at 2500, 1500 still allows a scroll of 800, 600; it is the removal of
    // the last tile that must bring the view back, with no UpdateScrollRange() call from here.
    view.DestroyTile(a);
    view.DestroyTile(b);
    EXPECT_EQ(view.HorzScrollPosition(), 0);
    EXPECT_EQ(view.VertScrollPosition(), 0);
    Tile(3000, 2000, 10, 10);
    view.ScrollTo(800, 600);
    view.DestroyAllTiles();
    EXPECT_EQ(view.HorzScrollPosition(), 0);
    EXPECT_EQ(view.TileCount(), 0);
}

TEST_F(MapViewTest, HitTestingFindsTheTopmostTileWithAPicture) {
    PictureTile* under = Tile(0, 0, 50, 50);
    PictureTile* over = Tile(25, 25, 50, 50);
    PictureTile* empty = view.AddTile();
    EXPECT_EQ(view.TileAt(QPoint(10, 10)), under);
    // Tiles span 0 to 49 and 25 to 74, so 30 is in both and the later one answers; 75 is the first
    // pixel past the upper tile.
    EXPECT_EQ(view.TileAt(QPoint(30, 30)), over);
    EXPECT_EQ(view.TileAt(QPoint(0, 0)), under);
    EXPECT_EQ(view.TileAt(QPoint(75, 75)), nullptr);  // right and bottom edges are outside
    EXPECT_NE(view.TileAt(QPoint(0, 0)), empty);
}

TEST_F(MapViewTest, HintShowsOnlyWhenTheTopmostTileSwitchesItOn) {
    view.show();
    PictureTile* under = Tile(0, 0, 50, 50);
    PictureTile* over = Tile(25, 25, 50, 50);
    under->SetHint(Text1251("река"));
    over->SetHint("lake");
    under->SetShowHint(true);
    // Sends the tooltip event straight to the viewport, so the answer can be read at once without
    // waiting for the mouse to rest. A tip left from the previous point must be gone first, or it
    // would be taken for this one's.
    auto hintAt = [&](QPoint point) {
        QToolTip::hideText();  // goes after a short fade
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent event(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hintAt(QPoint(10, 10)), QStringLiteral("река"));
    // The upper tile has a hint but it is switched off. The view must not fall through to the
    // lower tile, whose hint is on.
    EXPECT_EQ(hintAt(QPoint(30, 30)), QString());  // the tile on top shows none
    over->SetShowHint(true);
    EXPECT_EQ(hintAt(QPoint(30, 30)), QStringLiteral("lake"));
    EXPECT_EQ(hintAt(QPoint(200, 200)), QString());
    QToolTip::hideText();
}

}  // namespace

namespace {

// A person rests the mouse on a tile while another window (the editor) is
// the active one: the hint shows all the same.
TEST_F(MapViewTest, HintShowsWhileAnotherWindowIsActive) {
    // The two windows stand side by side, the view ending at 400 and the editor starting at 500,
    // so the editor cannot cover the point under the mouse.
    view.move(0, 0);
    view.show();
    PictureTile* tile = Tile(10, 10, 60, 40);
    tile->SetHint("river");
    tile->SetShowHint(true);
    QWidget editor;
    editor.setGeometry(500, 0, 200, 200);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Activation arrives through the event loop. Without this wait the view might still be active
    // and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isActiveWindow() && !view.isActiveWindow(); }, 2000));
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));

    // Here the tip comes from a mouse movement and Qt's own delay, not from an event sent by hand,
    // hence the long limit below; the wait ends as soon as the tip shows.
    QTest::mouseMove(view.viewport(), QPoint(30, 30));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("river"));
    QToolTip::hideText();
}

}  // namespace

// The grid the view paints from finds every tile that meets a part of the
// field, in painting order, whatever the signs and sizes.
TEST(TileGridTest, FindsEveryTileMeetingAPartInPaintingOrder) {
    // The list mixes negative places, a width of zero, a tile far wider than the rest and one past
    // the 32-bit range.
    const std::vector<TileGrid::Bounds> tiles = {
        {0, 0, 256, 256},          {-700, -10, 50, 50},     {511, 511, 2, 2},  {100, 100, 0, 40},
        {-100000, -5, 300000, 10}, {4000000000LL, 7, 5, 5}, {200, 200, 600, 600},
    };
    TileGrid grid;
    grid.Rebuild(tiles);
    struct Part {
        // Right and bottom are outside the part, so 0, 0, 1, 1 is a single pixel. A part whose
        // left equals its right is empty.
        int64_t Left, Top, Right, Bottom;
    };
    const std::vector<Part> parts = {{0, 0, 1, 1},        {255, 255, 256, 256},  {256, 256, 512, 512},
                                     {-700, -10, -699, -9}, {-651, -10, -650, 40}, {512, 512, 513, 513},
                                     {3999999999LL, 0, 4000000001LL, 8},         {-5000, 3, 5000, 4},
                                     {1000, 1000, 1000, 2000}, {-1LL << 40, -1LL << 40, 1LL << 40, 1LL << 40}};
    for (const Part& part : parts) {
        SCOPED_TRACE(std::to_string(part.Left) + "," + std::to_string(part.Top));
        // The expected tiles come from testing each one directly. A tile from -700 that is 50 wide
        // ends before -650, so it meets the part from -651 to -650 by its last column.
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < tiles.size(); ++i) {
            const TileGrid::Bounds& b = tiles[i];
            if (b.Width > 0 && b.Height > 0 && b.Left < part.Right && b.Left + b.Width > part.Left &&
                b.Top < part.Bottom && b.Top + b.Height > part.Top)
                expected.push_back(i);
        }
        std::vector<uint32_t> found;
        grid.Find(part.Left, part.Top, part.Right, part.Bottom, found);
        // Painting order is the order of the indices, so a sorted result is one the view can paint
        // from directly.
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        // Candidates may be more; every tile that meets the part is there.
        for (uint32_t i : expected) EXPECT_NE(std::find(found.begin(), found.end(), i), found.end()) << i;
    }
}
