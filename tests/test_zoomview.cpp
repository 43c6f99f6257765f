// The map view at a zoom: what is stored stays what 100 % gives, a press
// picks and a drag moves in map pixels, the keys and the wheel change the
// zoom, and the pictures are drawn enlarged pixel for pixel or reduced by
// averaging.
#define QTEST_QPA_MOUSE_HANDLING
#include "mapviewmouse.h"

#include "windows/editor/draghint.h"
#include "windows/common/listselection.h"
#include "picture/mapzoom.h"
#include "picture/pictureidentity.h"
#include "picture/reducedpictures.h"
#include "picture/reducedstore.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cmath>

namespace {

class ZoomViewTest : public ::testing::Test, protected MapViewMouse {
protected:
    void SetUp() override {
        // Reduced pictures go to a cache folder of this test's own.
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(world.folder.Path() + "/cache"));
        StartRiverLakeAndForest(world);
        ASSERT_TRUE(ShowMapWindow(500, 400));
        ProgramView()->UpdateScrollRange();
    }
    void TearDown() override {
        ReleaseIfHeld();
        qunsetenv("XDG_CACHE_HOME");
    }

    static void Mode(int index) { ProgramEditor()->Controls().MoveWhat->SetItemIndex(index); }
    static int BarX() { return ProgramView()->horizontalScrollBar()->value(); }
    static int BarY() { return ProgramView()->verticalScrollBar()->value(); }
    // The view pixel where a map point is drawn now.
    static QPoint ViewOf(QPoint map) {
        const double z = ProgramView()->Zoom();
        return {int(MapZoom::ToView(map.x(), z)) - BarX(), int(MapZoom::ToView(map.y(), z)) - BarY()};
    }
    static QRect PlaceOf(size_t i) {
        const PictureTile* tile = ProgramEditor()->Tiles().at(i);
        const QPoint corner(int(tile->FieldX()), int(tile->FieldY()));
        return {ViewOf(corner), ViewOf(corner + QPoint(tile->Width(), tile->Height())) - QPoint(1, 1)};
    }

    std::string Save(int i) { return world.SaveAndReadLine(i, "m"); }
    static QString DragHintText() {
        auto* hint = ProgramEditor()->findChild<DragHint*>(QStringLiteral("DragHint"));
        return hint && hint->isVisible() ? hint->text() : QString();
    }
    // A key as a person types it into the editor, with the keyboard at widget.
    static void KeyToEditor(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        ProgramEditor()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ProgramEditor()));
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
    }
    static QImage Shot() { return View()->grab().toImage(); }

    MapWorld world;
};

TEST_F(ZoomViewTest, DragsAtAZoomStoreWhatTheSameMoveStoresAt100Percent) {
    struct Case {
        double Zoom;
        QPoint Pointer;  // the pointer's movement, view pixels
        QPoint Stored;   // the river's stored position afterwards
    };
    const Case cases[] = {
        {0.25, {37, 21}, {120 + 148, 40 + 84}},
        {0.5, {37, -21}, {120 + 74, 40 - 42}},
        {2.0, {37, 21}, {120 + 19, 40 + 11}},
        {4.0, {-37, 21}, {120 - 9, 40 + 5}},
    };
    Mode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zoom);
        world.Map("m", {"river|120|40", "lake|130|45", "forest|3000|2000"});
        world.Open("m");
        ASSERT_EQ(ProgramView()->Zoom(), 1.0);  // every opening starts at 100 %
        ProgramView()->SetZoom(c.Zoom, {0, 0});
        ProgramView()->ScrollTo(60, 20);
        // A point of the river clear of the lake.
        PressAndDrag(ViewOf({122, 57}), c.Pointer.x(), c.Pointer.y());
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 0);
        const QString stored = QStringLiteral("river\nx = %1, y = %2").arg(c.Stored.x()).arg(c.Stored.y());
        EXPECT_EQ(DragHintText(), stored);
        Release();
        // The picture stays under the pointer, within one map pixel.
        const QPoint grabbed = ViewOf(c.Stored + QPoint(2, 17));
        EXPECT_LE(std::abs(grabbed.x() - last_.x()), std::max(1, int(std::ceil(c.Zoom))));
        EXPECT_LE(std::abs(grabbed.y() - last_.y()), std::max(1, int(std::ceil(c.Zoom))));
        const std::string line = "river|" + std::to_string(c.Stored.x()) + "|" + std::to_string(c.Stored.y());
        EXPECT_EQ(Save(0), line);
        // Zooming and scrolling alone store nothing new.
        for (const double z : {1.0, 0.125, 8.0, 0.3}) {
            ProgramView()->SetZoom(z, {123, 45});
            EXPECT_EQ(Save(0), line) << z;
            EXPECT_EQ(Save(1), "lake|130|45") << z;
        }
    }
}

TEST_F(ZoomViewTest, FieldDragsAtAZoomMoveInMapPixelsAndStoreNothingNew) {
    Mode(1);
    ProgramView()->SetZoom(0.25, {0, 0});
    PressAndDrag({300, 300}, 10, -5);
    Release();
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(40, -20));
    EXPECT_EQ(Save(0), "river|120|40");
    EXPECT_EQ(Save(2), "forest|3000|2000");
}

TEST_F(ZoomViewTest, APressPicksTheTopmostPictureUnderThePointer) {
    struct Case {
        double Zoom;
        QPoint At;  // map point
        int Selected;
    };
    const Case cases[] = {
        {0.25, {130, 45}, 1},   // lake's place, over the river
        {0.25, {121, 41}, 0},   // river alone
        {0.5, {3010, 2010}, 2},
        {4.0, {139, 54}, 1},    // lake's last pixel
        {4.0, {140, 54}, 0},    // one map pixel right of it
    };
    Mode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zoom << ": " << c.At.x() << ", " << c.At.y());
        ProgramEditor()->Controls().PictureList->clearSelection();
        ProgramView()->SetZoom(c.Zoom, {0, 0});
        // The point well inside the view.
        ProgramView()->ScrollTo(c.At.x() - int(100 / c.Zoom), c.At.y() - int(100 / c.Zoom));
        QTest::mouseClick(View(), Qt::LeftButton, {}, ViewOf(c.At));
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), c.Selected);
    }
    EXPECT_EQ(Save(1), "lake|130|45");
}

TEST_F(ZoomViewTest, ZoomOutDragBackTo100PercentStepAndSave) {
    QListWidget* list = ProgramEditor()->Controls().PictureList;
    KeyToEditor(list, Qt::Key_Minus, Qt::ControlModifier);
    KeyToEditor(list, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(ProgramView()->Zoom(), 0.25);
    auto* overlay = View()->findChild<QLabel*>(QStringLiteral("ZoomOverlay"));
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->text(), QStringLiteral("25 %"));
    Mode(0);
    PressAndDrag(ViewOf({122, 57}), 10, 5);
    Release();
    KeyToEditor(list, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(ProgramView()->Zoom(), 1.0);
    ProgramEditor()->Controls().StepButtons[8]->click();  // right 1
    ProgramEditor()->Controls().SaveCoordinates->click();
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "river|161|60\r\nlake|130|45\r\nforest|3000|2000\r\n");
}

TEST_F(ZoomViewTest, KeysWorkInBothWindowsButNotInATextField) {
    QListWidget* list = ProgramEditor()->Controls().PictureList;
    QLineEdit* field = ProgramEditor()->Controls().MapSelector->lineEdit();
    ASSERT_TRUE(field);
    struct Case {
        QWidget* Where;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double Before;
        double After;
    };
    const Case cases[] = {
        {list, Qt::Key_Equal, Qt::ControlModifier, 1.0, 2.0},
        {list, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 2.0, 4.0},
        {list, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 4.0, 8.0},
        {list, Qt::Key_Plus, Qt::ControlModifier, 8.0, 8.0},  // 800 % at most
        {list, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 8.0, 4.0},
        {list, Qt::Key_0, Qt::ControlModifier, 4.0, 1.0},
        {field, Qt::Key_Minus, Qt::ControlModifier, 1.0, 1.0},
        {field, Qt::Key_9, Qt::ControlModifier, 1.0, 1.0},
        {list, Qt::Key_Minus, Qt::NoModifier, 1.0, 1.0},
        {ProgramView(), Qt::Key_Minus, Qt::ControlModifier, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " " << c.Before);
        ASSERT_EQ(ProgramView()->Zoom(), c.Before);
        if (c.Where == ProgramView()) {
            ProgramView()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(ProgramView()));
            QTest::keyClick(ProgramView()->viewport(), c.Key, c.Modifiers);
        } else {
            KeyToEditor(c.Where, c.Key, c.Modifiers);
        }
        EXPECT_EQ(ProgramView()->Zoom(), c.After);
    }
    EXPECT_EQ(Save(0), "river|120|40");
}

TEST_F(ZoomViewTest, WholeMapFitsEveryPictureAndStepsGoOnFromThere) {
    KeyToEditor(ProgramEditor()->Controls().PictureList, Qt::Key_9, Qt::ControlModifier);
    const double whole = ProgramView()->Zoom();
    EXPECT_LT(whole, 0.25);
    EXPECT_GT(whole, 0.125);  // not a power of 2: as large as fits
    const QRect visible = View()->rect();
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(visible.contains(PlaceOf(i))) << i;
    // A little larger and the pictures, from the river's corner to the
    // forest's, no longer fit.
    const double larger = whole * 1.02;
    EXPECT_TRUE(2920 * larger > visible.width() || 2000 * larger > visible.height());
    KeyToEditor(ProgramEditor()->Controls().PictureList, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(ProgramView()->Zoom(), 0.125);
    KeyToEditor(ProgramEditor()->Controls().PictureList, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(ProgramView()->Zoom(), 0.125);  // fits already: no further
    KeyToEditor(ProgramEditor()->Controls().PictureList, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(ProgramView()->Zoom(), 0.25);
}

// A program that never zoomed out makes no store of reduced pictures; one
// started after a run that did gets the whole map ready as it opens, so the
// whole-map zoom's first paint shows every picture, with no waiting box.
TEST_F(ZoomViewTest, ARunAfterAZoomOutFindsTheWholeMapAtHand) {
    auto waiting = [](const QImage& shot) {
        int boxes = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) boxes += shot.pixel(x, y) == qRgb(200, 200, 200);
        return boxes;
    };
    QTest::qWait(200);
    EXPECT_FALSE(ReducedPictures::StoreExists()) << "an opening made a store";
    ProgramView()->ZoomWholeMap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting(Shot()) == 0; }, 10000));
    // Its levels reach the store in the background.
    const int level = MapZoom::ReducedLevel(ProgramView()->Zoom());
    for (size_t i = 0; i < 3; ++i) {
        PictureIdentity identity;
        ASSERT_TRUE(ReadPictureIdentity(world.Tile(i)->Source(), identity));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !ReducedStore(ToUtf8(world.folder.Path()) + "/cache/zemlevid").Read({{identity, level}})[0].isNull();
            },
            10000));
    }
    world.Stop();
    world.Start({"m"});
    ASSERT_TRUE(ShowMapWindow(500, 400));
    QTest::qWait(1500);  // the opening's getting ready, a few small reads
    ProgramView()->ZoomWholeMap();
    EXPECT_EQ(waiting(Shot()), 0) << "the whole map was not at hand";
}

TEST_F(ZoomViewTest, DoubleClickedPictureIsBroughtIntoTheViewAsItIsZoomed) {
    // At 12.5 % the far picture is in view already; at 50 % it is not, and
    // the view must come to it in map pixels, not in screen pixels.
    for (const double zoom : {0.125, 0.5, 2.0}) {
        ProgramView()->ScrollTo(0, 0);
        ProgramView()->SetZoom(zoom, QPoint(0, 0));
        const bool shownBefore = View()->rect().contains(PlaceOf(2));
        ProgramEditor()->ShowPictureCorner(2);
        EXPECT_TRUE(View()->rect().contains(PlaceOf(2).topLeft())) << zoom;
        if (shownBefore) EXPECT_EQ(QPoint(BarX(), BarY()), QPoint(0, 0)) << zoom;
    }
    ProgramView()->SetZoom(1.0, QPoint(0, 0));
    EXPECT_EQ(Save(2), "forest|3000|2000");
}

TEST_F(ZoomViewTest, CtrlWheelZoomsAboutThePointer) {
    ProgramView()->ScrollTo(400, 30);
    for (const int notches : {1, 1, -1, -1, -1, -1}) {
        const QPoint at(40, 30);
        const double z = ProgramView()->Zoom();
        const double before = double(BarX() + at.x()) / z;
        QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
        const double to = notches > 0 ? z * 2 : z / 2;
        ASSERT_DOUBLE_EQ(ProgramView()->Zoom(), to);
        EXPECT_LE(std::abs(double(BarX() + at.x()) / to - before), 0.5 / to + 1e-9) << to;
    }
    EXPECT_EQ(Save(0), "river|120|40");
}

TEST_F(ZoomViewTest, HintsAndOutlinesShowAtAZoom) {
    ProgramEditor()->Controls().NameHints->click();
    ProgramEditor()->Controls().PictureList->setCurrentRow(2);
    ProgramEditor()->Controls().Outline->click();  // outline the forest
    ProgramView()->SetZoom(0.25, {0, 0});
    ProgramView()->ScrollTo(3000, 2000);  // as far as it goes: the forest is the far corner
    const QRect forest = PlaceOf(2);
    ASSERT_EQ(forest.size(), QSize(10, 10));
    // The reduced pixels come in the background; until then a plain box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shot().pixelColor(forest.center()) == QColor(Qt::green); }, 10000));
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(forest.topLeft()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(forest.bottomRight()), QColor(Qt::red));
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, forest.center(), View()->mapToGlobal(forest.center()));
    QApplication::sendEvent(View(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("forest"));
    QToolTip::hideText();
}

// Pictures of the view's own pixels, drawn at a zoom.
class ZoomPaintTest : public ::testing::Test {
protected:
    ZoomPaintTest() { view.resize(400, 300); }
    PictureTile* Tile(int left, int top, QImage picture) {
        PictureTile* tile = view.AddTile();
        tile->SetLeft(left);
        tile->SetTop(top);
        tile->SetPicture(std::move(picture));
        return tile;
    }
    QImage Shot() { return view.viewport()->grab().toImage(); }
    MapView view;
};

QImage Checker(int size, QColor a, QColor b) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.setPixelColor(x, y, (x + y) % 2 ? b : a);
    return image;
}

TEST_F(ZoomPaintTest, EnlargedEachMapPixelIsASquareOfOneColour) {
    Tile(10, 10, Checker(2, Qt::red, Qt::blue));
    view.SetZoom(4.0, {0, 0});
    const QImage shot = Shot();
    for (int y = 40; y < 48; ++y)
        for (int x = 40; x < 48; ++x) {
            const bool blue = ((x - 40) / 4 + (y - 40) / 4) % 2;
            ASSERT_EQ(shot.pixelColor(x, y), QColor(blue ? Qt::blue : Qt::red)) << x << ", " << y;
        }
    EXPECT_NE(shot.pixelColor(48, 40), QColor(Qt::blue));
}

TEST_F(ZoomPaintTest, ReducedPixelsAreAveragedNotPicked) {
    Tile(0, 0, Checker(8, Qt::black, Qt::white));
    view.SetZoom(0.25, {0, 0});
    const QImage shot = Shot();
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 1)}) {
        const int grey = qGray(shot.pixel(at));
        EXPECT_GT(grey, 100) << at.x();
        EXPECT_LT(grey, 155) << at.x();
    }
}

TEST_F(ZoomPaintTest, WholeMapUsesTheRoomOfTheScrollBarsItNoLongerNeeds) {
    // Pictures from the origin out to 3000 x 2000 need both bars at 100 %;
    // fitted whole they need none, and the map must fill the room they left.
    Tile(0, 0, Checker(8, Qt::red, Qt::blue));
    Tile(2992, 1992, Checker(8, Qt::red, Qt::blue));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.UpdateScrollRange();
    ASSERT_TRUE(view.horizontalScrollBar()->isVisible());
    view.ZoomWholeMap();
    QTest::qWait(0);  // the bars settle through a layout request
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    const QSize room = view.viewport()->size();
    EXPECT_EQ(room, view.maximumViewportSize());
    const double zoom = view.Zoom();
    EXPECT_LE(3000 * zoom, room.width() + 1e-9);
    EXPECT_LE(2000 * zoom, room.height() + 1e-9);
    EXPECT_TRUE(3000 * zoom > room.width() - 1 || 2000 * zoom > room.height() - 1) << zoom;
}

}  // namespace
