// Picking and dragging pictures on the map view with the mouse, through the
// same event path as a real mouse: picking selects the list item, a drag
// moves the picture or the field as the step buttons do, Esc takes it back,
// and a double click in the list brings a picture into view.
#define QTEST_QPA_MOUSE_HANDLING
#include "mapviewmouse.h"

#include "windows/editor/draghint.h"
#include "windows/common/listselection.h"
#include "lib/textfields.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class MouseDragTest : public ::testing::Test, protected MapViewMouse {
protected:
    void SetUp() override {
        StartRiverLakeAndForest(world);
        ASSERT_TRUE(ShowMapWindow(500, 400));
        ProgramView()->UpdateScrollRange();
    }
    void TearDown() override { ReleaseIfHeld(); }

    static void Mode(int index) { ProgramEditor()->Controls().MoveWhat->SetItemIndex(index); }

    // Esc as a person types it: to the window that holds the keyboard.
    static void Escape() { QTest::keyClick(ProgramEditor()->windowHandle(), Qt::Key_Escape); }

    static QPoint Where(size_t i) { return {TileOf(i)->Left(), TileOf(i)->Top()}; }
    static PictureTile* TileOf(size_t i) { return ProgramEditor()->Tiles().at(i); }
    static QPoint ClientOf(QPoint mapPoint) {
        return mapPoint - QPoint(ProgramView()->HorzScrollPosition(), ProgramView()->VertScrollPosition());
    }
    std::string Save(int i) { return world.SaveAndReadLine(i, "m"); }
    static DragHint* Hint() { return ProgramEditor()->findChild<DragHint*>(QStringLiteral("DragHint")); }
    static bool HintShown() { return Hint() && Hint()->isVisible(); }

    MapWorld world;
};

TEST_F(MouseDragTest, PressSelectsTheTopmostPictureUnderThePointer) {
    struct Case {
        QPoint At;     // map point
        int Selected;  // the list's selected row afterwards
    };
    const Case cases[] = {
        {{120, 40}, 0},   // river's top-left pixel
        {{135, 50}, 1},   // lake covers river
        {{139, 54}, 1},   // lake's last pixel
        {{140, 50}, 0},   // just right of lake: river again
        {{149, 59}, 0},   // river's last pixel
        {{150, 50}, 0},   // empty map: the selection stays
        {{3000, 2000}, 2},
        {{3039, 2039}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At.x() << ", " << c.At.y());
        // As far as the view scrolls towards the point.
        ProgramView()->ScrollTo(c.At.x() > 1000 ? c.At.x() : 0, c.At.y() > 1000 ? c.At.y() : 0);
        const QPoint at = ClientOf(c.At);
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), c.Selected);
        EXPECT_EQ(ProgramEditor()->Controls().PictureList->selectedItems().size(), 1);
    }
    // A click moves nothing.
    EXPECT_EQ(Save(0), "river|120|40");
    EXPECT_EQ(Save(1), "lake|130|45");
    EXPECT_EQ(Save(2), "forest|3000|2000");
    ProgramView()->ScrollTo(0, 0);
    ProgramEditor()->Controls().PictureList->clearSelection();
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), -1);
}

TEST_F(MouseDragTest, WheelOverAPictureStillScrollsTheView) {
    const QPoint at(125, 45);
    QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(View(), &wheel);
    EXPECT_GT(ProgramView()->VertScrollPosition(), 0);
    EXPECT_EQ(Where(0), QPoint(120, 40 - ProgramView()->VertScrollPosition()));
}

TEST_F(MouseDragTest, PickedItemIsScrolledIntoTheList) {
    world.Picture("dot.bmp", 5, 5);
    TextList lines;
    for (int i = 0; i < 40; ++i) lines.push_back("dot|" + std::to_string(10 * i) + "|300");
    world.Map("dots", lines);
    world.Open("dots");
    QListWidget* list = ProgramEditor()->Controls().PictureList;
    ASSERT_EQ(list->count(), 40);
    QTest::mouseClick(View(), Qt::LeftButton, {}, ClientOf({392, 302}));
    ASSERT_EQ(SelectedIndex(list), 39);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(39))));
    QTest::mouseClick(View(), Qt::LeftButton, {}, ClientOf({2, 302}));
    ASSERT_EQ(SelectedIndex(list), 0);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(0))));
}

TEST_F(MouseDragTest, PictureDragMovesBy37And21AndSavesTheNewCoordinates) {
    Mode(0);
    for (const QPoint scroll : {QPoint(0, 0), QPoint(100, 30)}) {
        SCOPED_TRACE(testing::Message() << "scrolled " << scroll.x() << ", " << scroll.y());
        world.Map("m", {"river|120|40", "lake|130|45", "forest|3000|2000"});
        world.Open("m");
        ProgramView()->ScrollTo(scroll.x(), scroll.y());
        ASSERT_EQ(ProgramView()->HorzScrollPosition(), scroll.x());
        PressAndDrag(ClientOf({125, 45}), 37, 21);
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 0);
        EXPECT_EQ(Where(0), ClientOf({157, 61}));
        EXPECT_EQ(Where(1), ClientOf({130, 45}));  // the others stay
        // Nothing is written until saving.
        TextList stored;
        LoadTextList(stored, world.MapPath("m"));
        EXPECT_EQ(stored.at(0), "river|120|40");
        ASSERT_TRUE(HintShown());
        EXPECT_EQ(Hint()->text(), QStringLiteral("river\nx = 157, y = 61"));
        const QPoint pointer = View()->mapToGlobal(last_);
        EXPECT_LT((Hint()->geometry().center() - pointer).manhattanLength(), 120);
        Release();
        EXPECT_FALSE(HintShown());
        EXPECT_EQ(Save(0), "river|157|61");
        EXPECT_EQ(Save(1), "lake|130|45");
    }
}

TEST_F(MouseDragTest, FieldDragMovesEveryPictureAndChangesNothingSaved) {
    Mode(1);
    // From empty map as well as from a picture, which it selects.
    for (const QPoint from : {QPoint(400, 300), QPoint(125, 45)}) {
        world.Open("m");
        ProgramEditor()->Controls().PictureList->setCurrentRow(1);
        PressAndDrag(from, 37, 21);
        EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(37, 21));
        EXPECT_EQ(Where(0), QPoint(157, 61));
        EXPECT_EQ(Where(1), QPoint(167, 66));
        EXPECT_EQ(Where(2), QPoint(3037, 2021));
        const int selected = from == QPoint(125, 45) ? 0 : 1;
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), selected);
        ASSERT_TRUE(HintShown());
        EXPECT_EQ(Hint()->text(), selected == 0 ? QStringLiteral("river\nx = 120, y = 40")
                                                : QStringLiteral("lake\nx = 130, y = 45"));
        Release();
        EXPECT_EQ(Save(0), "river|120|40");
        EXPECT_EQ(Save(1), "lake|130|45");
        EXPECT_EQ(Save(2), "forest|3000|2000");
    }
}

TEST_F(MouseDragTest, DragFromEmptyMapInPictureModeMovesNothing) {
    Mode(0);
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    PressAndDrag({400, 300}, -50, -40);
    EXPECT_FALSE(HintShown());
    Release();
    EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 1);
    EXPECT_EQ(Where(0), QPoint(120, 40));
    EXPECT_EQ(Where(1), QPoint(130, 45));
    EXPECT_EQ(ProgramEditor()->Map().Field(), QPoint(0, 0));
}

TEST_F(MouseDragTest, EscPutsEverythingBackWhereTheDragBegan) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        world.Open("m");
        Mode(mode);
        // An earlier step stays: Esc takes back only the drag.
        ProgramEditor()->Controls().PictureList->setCurrentRow(0);
        ProgramEditor()->Controls().StepButtons[9]->click();  // right 10
        PressAndDrag({155, 42}, 60, -30);  // river, clear of lake
        ASSERT_NE(Where(0), QPoint(130, 40));
        Escape();
        EXPECT_FALSE(HintShown());
        // The rest of this drag moves nothing.
        DragTo(last_ + QPoint(25, 25));
        Release();
        const QPoint field = mode == 1 ? QPoint(10, 0) : QPoint(0, 0);
        EXPECT_EQ(ProgramEditor()->Map().Field(), field);
        EXPECT_EQ(Where(0), QPoint(130, 40));
        EXPECT_EQ(Where(1), QPoint(130, 45) + field);
        // The next drag moves again.
        PressAndDrag({155, 42}, 5, 5);
        Release();
        EXPECT_EQ(Where(0), QPoint(135, 45));
    }
}

TEST_F(MouseDragTest, TileHintsWaitWhileDragging) {
    ProgramEditor()->Controls().NameHints->click();
    ASSERT_TRUE(ProgramEditor()->Controls().NameHints->isChecked());
    auto tileHintAt = [](QPoint point) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent event(QEvent::ToolTip, point, View()->mapToGlobal(point));
        QApplication::sendEvent(View(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    Mode(0);
    PressAndDrag({125, 45}, 3, 3);
    EXPECT_EQ(tileHintAt({145, 55}), QString());
    Release();
    EXPECT_EQ(tileHintAt({145, 55}), QStringLiteral("river"));
    QToolTip::hideText();
}

// River lies under lake. Dragged over it, river is drawn on top until the
// button is let go; then lake is on top again, and the file keeps its order.
TEST_F(MouseDragTest, TheDraggedPictureIsDrawnOnTopUntilTheDrop) {
    Mode(0);
    const auto colourAt = [](QPoint mapPoint, double zoom) {
        return View()->grab().toImage().pixel(int(mapPoint.x() * zoom), int(mapPoint.y() * zoom));
    };
    const QPoint inLake(135, 50);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        world.Map("m", {"river|120|40", "lake|130|45", "forest|3000|2000"});
        world.Open("m");
        ProgramView()->SetZoom(zoom, QPoint(0, 0));
        ASSERT_EQ(QPoint(ProgramView()->HorzScrollPosition(), ProgramView()->VertScrollPosition()), QPoint(0, 0));
        ASSERT_EQ(colourAt(inLake, zoom), qRgb(0, 0, 255));
        // River's left part, clear of lake, dragged 8 map pixels right.
        PressAndDrag(QPoint(int(122 * zoom), int(42 * zoom)), int(8 * zoom), 0);
        ASSERT_EQ(Where(0), QPoint(128, 40));
        EXPECT_EQ(colourAt(inLake, zoom), qRgb(255, 0, 0)) << "river under lake while dragged";
        Release();
        EXPECT_EQ(colourAt(inLake, zoom), qRgb(0, 0, 255)) << "lake on top again after the drop";
        ProgramEditor()->SavePendingChanges();
        EXPECT_EQ(ReadBytes(world.MapPath("m")), "river|128|40\r\nlake|130|45\r\nforest|3000|2000\r\n");
    }
}

TEST_F(MouseDragTest, DoubleClickInTheListShowsThePicturesCorner) {
    QListWidget* list = ProgramEditor()->Controls().PictureList;
    auto doubleClick = [list](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    auto cornerInView = [](size_t i) { return QRect(QPoint(0, 0), View()->size()).contains(Where(i)); };
    ASSERT_FALSE(cornerInView(2));
    doubleClick(2);
    EXPECT_TRUE(cornerInView(2));
    EXPECT_GT(ProgramView()->HorzScrollPosition(), 0);
    // A corner already in view leaves the view where it is.
    ProgramView()->ScrollTo(50, 10);
    doubleClick(0);
    EXPECT_EQ(QPoint(ProgramView()->HorzScrollPosition(), ProgramView()->VertScrollPosition()), QPoint(50, 10));
    // One out of view to the left comes back.
    ProgramView()->ScrollTo(2000, 1500);
    doubleClick(1);
    EXPECT_TRUE(cornerInView(1));
}

}  // namespace
