// Snapping on drop: with the switch on, a picture dragged with the mouse and
// let go near its place is aligned to its neighbours at once, as a step of
// its own after the drag's. Ctrl+Z once puts it where it was let go, twice
// where it stood before the drag; Esc right after the drop takes the snap
// back too. A drop with no sure place stays where it was let go and says
// why by the pointer; the field's drags and a switched-off editor never snap.
#define QTEST_QPA_MOUSE_HANDLING
#include "mapviewmouse.h"
#include "support/texturedsheet.h"

#include "align/alignment.h"
#include "windows/editor/draghint.h"
#include "windows/editor/mapviewmenu.h"
#include "platform/radiogroup.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Where b stands when the map opens, away from a: the drag brings it near.
constexpr QPoint kStart(260, 60);

class SnapTest : public ::testing::Test, protected MapViewMouse {
protected:
    void TearDown() override { ReleaseIfHeld(); }

    // Pieces a and b of one sheet, b's true place at home (a's at 0, 0);
    // the map "m" with a at 0, 0 and b at kStart.
    void Start(QRect home) {
        const QImage sheet = TexturedSheet(400, 300, 7);
        Piece("a", sheet, {0, 0, 128, 128});
        Piece("b", sheet, home);
        world.Map("m", {"a|0|0", "b|" + std::to_string(kStart.x()) + "|" + std::to_string(kStart.y())});
        world.Start({"m"});
        ASSERT_TRUE(ShowMapWindow(700, 500));
        ProgramView()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ProgramView()));
    }
    void Piece(const std::string& name, const QImage& sheet, QRect cut) {
        sheet.copy(cut).convertToFormat(QImage::Format_RGB888).save(
            QString::fromStdString(ToUtf8(world.folder.Path() + "/img/" + name + ".bmp")), "BMP");
    }
    // Drags picture b with the mouse so that it is let go with its corner at `to`.
    void DropB(QPoint to) {
        // Tiles stand at client points of the view.
        const QPoint grip(world.Tile(1)->Left() + 40, world.Tile(1)->Top() + 40);
        const QPoint by = to - At(1);
        PressAndDrag(grip, by.x(), by.y());
        Release();
    }
    static MapEditor& Editor() { return *ProgramEditor(); }
    static QPoint At(size_t row) { return Editor().Map().Position(row); }
    static void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(ProgramView()->windowHandle(), key, modifiers);
    }
    static QString Note() {
        for (DragHint* hint : Editor().findChildren<DragHint*>())
            if (hint->isVisible()) return hint->text();
        return {};
    }
    std::string File() const { return ReadBytes(world.MapPath("m")); }
    static std::string Line(QPoint at) { return "b|" + std::to_string(at.x()) + "|" + std::to_string(at.y()); }

    MapWorld world;
};

struct DropCase {
    const char* Name;
    QRect Home;     // b's true place
    QPoint Dropped;  // where the drag lets it go
    bool SnapOn;
    bool Snaps;  // aligned home on the drop
    const char* Note;  // in the note by the pointer, "" for none
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.Name; }

class SnapOnDrop : public SnapTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(SnapOnDrop, ADropIsAlignedAsAStepOfItsOwnOrStaysWhereLetGo) {
    const DropCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.Home));
    Editor().SetSnapOnDrop(c.SnapOn);
    const std::string before = File();
    MessageBoxes boxes;
    DropB(c.Dropped);
    // Never a box for a drop.
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_NE(Note().indexOf(QString::fromUtf8(c.Note)), -1) << Note().toStdString();
    if (!c.SnapOn) EXPECT_TRUE(Note().isEmpty()) << Note().toStdString();
    const QPoint snapped = c.Snaps ? c.Home.topLeft() : c.Dropped;
    EXPECT_EQ(At(1), snapped);
    EXPECT_EQ(world.Tile(1)->Left() - world.Tile(0)->Left(), snapped.x());
    EXPECT_EQ(world.Tile(1)->Top() - world.Tile(0)->Top(), snapped.y());
    EXPECT_TRUE(Editor().MapChangesPending());
    EXPECT_EQ(File(), before);

    // Ctrl+Z: first the snap (where there was one), then the drag.
    if (c.Snaps) {
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(At(1), c.Dropped);
        EXPECT_TRUE(Editor().MapChangesPending());
    }
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(At(1), kStart);
    EXPECT_FALSE(Editor().MapChangesPending());
    EXPECT_FALSE(Editor().History().CanUndo());
    // And forward again, the snap too.
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(At(1), c.Dropped);
    if (c.Snaps) Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(At(1), snapped);

    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|0|0\r\n" + Line(snapped) + "\r\n");
    EXPECT_FALSE(Editor().MapChangesPending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapOnDrop,
    ::testing::Values(
        DropCase{"Overlap", {112, 0, 128, 128}, {121, -5}, true, true, "подогнана к соседям"},
        DropCase{"EdgeToEdge", {0, 128, 128, 128}, {6, 137}, true, true, "подогнана к соседям"},
        DropCase{"NoNeighbour", {128, 0, 128, 128}, {400, 300}, true, false,
                 "«b» осталась, где отпущена:\nрядом нет соседей"},
        DropCase{"SwitchedOff", {112, 0, 128, 128}, {121, -5}, false, false, ""}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.Name); });

// Esc right after the drop takes the snap back, in either window; once
// anything else happened it does nothing.
TEST_F(SnapTest, EscRightAfterTheDropTakesTheSnapBackAndOnlyThen) {
    ASSERT_NO_FATAL_FAILURE(Start({112, 0, 128, 128}));
    Editor().SetSnapOnDrop(true);
    struct Case {
        const char* Name;
        std::function<void()> Between;  // what happens after the drop, before Esc
        bool TakesBack;
    };
    const Case cases[] = {
        {"nothing, Esc in the map view", [] {}, true},
        {"nothing, Esc in the editor",
         [] {
             Editor().activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor()));
         },
         true},
        {"a step button", [] { Editor().Controls().StepButtons[9]->click(); }, false},
        {"another picture selected", [] { Editor().Controls().PictureList->setCurrentRow(0); }, false},
        {"undo", [] { Editor().UndoChange(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Editor().Controls().PictureList->setCurrentRow(1);
        ProgramView()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ProgramView()));
        DropB({121, -5});
        ASSERT_EQ(At(1), QPoint(112, 0));
        c.Between();
        const QPoint before = At(1);
        QWidget* active = QApplication::activeWindow();
        ASSERT_NE(active, nullptr);
        QTest::keyClick(active->windowHandle(), Qt::Key_Escape);
        if (c.TakesBack) {
            EXPECT_EQ(At(1), QPoint(121, -5));
            EXPECT_NE(Note().indexOf(QStringLiteral("«b» возвращена, где отпущена")), -1) << Note().toStdString();
            // The drag is still a step of its own.
            Editor().UndoChange();
            EXPECT_EQ(At(1), kStart);
        } else {
            EXPECT_EQ(At(1), before);
        }
        // Each case from the same start: the map as it opened.
        while (Editor().History().CanUndo()) Editor().UndoChange();
        ASSERT_EQ(At(1), kStart);
    }
}

TEST_F(SnapTest, DraggingTheFieldNeverSnaps) {
    ASSERT_NO_FATAL_FAILURE(Start({112, 0, 128, 128}));
    Editor().SetSnapOnDrop(true);
    Editor().Controls().MoveWhat->SetItemIndex(1);
    const QPoint shownBefore(world.Tile(1)->Left(), world.Tile(1)->Top());
    DropB({121, -5});
    EXPECT_EQ(At(1), kStart);
    EXPECT_EQ(QPoint(world.Tile(1)->Left(), world.Tile(1)->Top()), shownBefore + QPoint(121, -5) - kStart);
    EXPECT_TRUE(Note().isEmpty()) << Note().toStdString();
    Editor().UndoChange();
    EXPECT_FALSE(Editor().History().CanUndo());
}

// The switch: a checked item of the map view's menu and Ctrl+K, in either window.
TEST_F(SnapTest, TheSwitchIsInTheViewsMenuAndOnItsKey) {
    ASSERT_NO_FATAL_FAILURE(Start({112, 0, 128, 128}));
    const auto menuItem = [](bool choose) {
        bool checked = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            auto* snap = menu->findChild<QAction*>(QStringLiteral("SnapOnDrop"));
            if (!snap) {
                menu->close();
                return;
            }
            checked = snap->isCheckable() && snap->isChecked();
            EXPECT_TRUE(snap->text().endsWith(QStringLiteral("\tCtrl+K"))) << snap->text().toStdString();
            if (!choose) {
                menu->close();
                return;
            }
            menu->setActiveAction(snap);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QWidget* viewport = ProgramView()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        return checked;
    };
    EXPECT_FALSE(Editor().SnapsOnDrop());
    EXPECT_FALSE(menuItem(true));
    EXPECT_TRUE(Editor().SnapsOnDrop());
    EXPECT_TRUE(menuItem(true));
    EXPECT_FALSE(Editor().SnapsOnDrop());
    Keys(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(Editor().SnapsOnDrop());
    EXPECT_TRUE(menuItem(false));
    Editor().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor()));
    QTest::keyClick(Editor().windowHandle(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(Editor().SnapsOnDrop());
}

}  // namespace
