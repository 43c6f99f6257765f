// Aligning pictures from the editor: one picture to its neighbours and the
// whole map, each one undo step, pending until saved, the file's bytes after
// a save; a picture that finds no sure place stays and the person is told
// why; a stopped run leaves every picture where it was.
#include "mapworld.h"
#include "support/texturedsheet.h"

#include "align/alignment.h"
#include "windows/editor/alignprogress.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

namespace {

// Stripes repeating every period pixels: every whole period of offset looks the same.
QImage Repeated(int width, int height, int period) {
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The two waves add at most 110 to 128, so v stays between 18 and 238 and needs no
            // clamp. With period 16, pixel (0, 0) gives 178 and (4, 0) gives 238, and both values
            // return 16 pixels further on.
            const int v = int(128 + 60 * std::sin(2 * M_PI * x / period) + 50 * std::cos(2 * M_PI * y / period));
            sheet.setPixel(x, y, qRgb(v, v, v));
        }
    return sheet;
}

// Shared ground for the tests: each writes its pieces with Piece, then calls Start, and only then
// uses Editor(), which dereferences the program's editor without a check. A new fixture is built
// for each test, so no map or picture carries over.
class AlignWindowsTest : public ::testing::Test {
protected:
    // A piece of sheet cut at cut, saved as img/<name>.bmp.
    void Piece(const std::string& name, const QImage& sheet, QRect cut) {
        // The cut must lie inside the sheet, since QImage::copy fills whatever is outside with
        // blank pixels that match nothing.
        sheet.copy(cut).convertToFormat(QImage::Format_RGB888).save(
            QString::fromStdString(ToUtf8(world.folder.Path() + "/img/" + name + ".bmp")), "BMP");
    }
    // A failed ASSERT here leaves only Start, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void Start(const TextList& lines) {
        world.Map("m", lines);
        world.Start({"m"});
        ASSERT_TRUE(ShowMapWindow(600, 400));
    }
    MapEditor& Editor() { return *ProgramEditor(); }
    void Select(int row) { Editor().Controls().PictureList->setCurrentRow(row); }
    QPoint At(size_t row) { return Editor().Map().Position(row); }
    // Reads the map from disk, not from the editor, so it shows whether a change has really been
    // saved.
    std::string File() { return ReadBytes(world.MapPath("m")); }

    MapWorld world;
};

struct OneCase {
    const char* Name;
    bool Repeating;  // cut from stripes, not from a textured sheet
    QRect Moving;  // the second piece's true place on the sheet
    QPoint Dropped;  // where the map has it
    // True when the piece must end at Moving's top left corner, false when it must remain at
    // Dropped; Told is read only in the second case.
    bool ComesHome;
    AlignReason Told;  // for one that stays: the reason in the box
};

// Must stay in the namespace of OneCase, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const OneCase& c, std::ostream* out) { *out << c.Name; }

class AlignOnePicture : public AlignWindowsTest, public ::testing::WithParamInterface<OneCase> {};

TEST_P(AlignOnePicture, MovesAsOneUndoStepOrStaysAndSaysWhy) {
    const OneCase& c = GetParam();
    const QImage sheet = c.Repeating ? Repeated(400, 300, 16) : TexturedSheet(400, 300, 7);
    // Piece a is cut from the sheet's corner and placed at 0, 0, so sheet and map coordinates
    // agree and the right answer for b is simply its place on the sheet.
    Piece("a", sheet, {0, 0, 128, 128});
    Piece("b", sheet, c.Moving);
    const std::string dropped =
        "b|" + std::to_string(c.Dropped.x()) + "|" + std::to_string(c.Dropped.y());
    ASSERT_NO_FATAL_FAILURE(Start({"a|0|0", dropped}));
    const std::string before = File();
    Select(1);
    MessageBoxes boxes;
    Editor().AlignSelectedPicture();

    // A picture that stays must leave no trace but one box: no undo step for a move that never
    // happened, and nothing to save.
    if (!c.ComesHome) {
        EXPECT_EQ(At(1), c.Dropped);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(FromUtf8(DescribeReason(c.Told))), std::string::npos) << ToUtf8(boxes.texts[0]);
        EXPECT_NE(boxes.texts[0].find("b"), std::string::npos);
        EXPECT_FALSE(Editor().History().CanUndo());
        EXPECT_FALSE(Editor().MapChangesPending());
        return;
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(At(1), c.Moving.topLeft());
    // The difference between the two tiles is compared, so a shift common to both in the view does
    // not matter.
    EXPECT_EQ(world.Tile(1)->Left() - world.Tile(0)->Left(), c.Moving.left());
    // Pending as a drag is: the file waits for a save.
    EXPECT_TRUE(Editor().MapChangesPending());
    EXPECT_EQ(File(), before);

    // One undo has to bring back the dropped place and empty the history, which proves the move
    // was a single step. The map then equals its file again, so nothing is pending.
    Editor().UndoChange();
    EXPECT_EQ(At(1), c.Dropped);
    EXPECT_FALSE(Editor().MapChangesPending());
    EXPECT_FALSE(Editor().History().CanUndo());
    // Redone so that the save below has the aligned place to write.
    Editor().RedoChange();
    EXPECT_EQ(At(1), c.Moving.topLeft());

    Editor().SavePendingChanges();
    EXPECT_EQ(File(), "a|0|0\r\nb|" + std::to_string(c.Moving.x()) + "|" + std::to_string(c.Moving.y()) + "\r\n");
    EXPECT_FALSE(Editor().MapChangesPending());
}

// In Overlap, a covers columns 0 to 127 and b starts at 112, so they share 16 columns. EdgeToEdge
// shares no pixels, as b starts at row 128. The stripes repeat every 16 pixels, so several offsets
// fit equally well. In the last case 172 empty columns separate a from b at 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignOnePicture,
    ::testing::Values(
        OneCase{"Overlap", false, {112, 0, 128, 128}, {121, -5}, true, AlignReason::Aligned},
        OneCase{"EdgeToEdge", false, {0, 128, 128, 128}, {6, 137}, true, AlignReason::Aligned},
        OneCase{"RepeatedPatternIsAmbiguous", true, {64, 0, 128, 128}, {70, 3}, false, AlignReason::Ambiguous},
        OneCase{"NoNeighbourWithinReach", false, {128, 0, 128, 128}, {300, 0}, false, AlignReason::NoNeighbour}),
    [](const ::testing::TestParamInfo<OneCase>& info) { return std::string(info.param.Name); });

// Three pieces of one sheet: a in place, b overlapping it, c below it edge to edge.
const TextList kDropped = {"a|0|0", "b|121|-5", "c|6|137"};

TEST_F(AlignWindowsTest, TheWholeMapIsOneUndoStepAndSavesItsPlaces) {
    const QImage sheet = TexturedSheet(400, 300, 7);
    Piece("a", sheet, {0, 0, 128, 128});
    Piece("b", sheet, {112, 0, 128, 128});
    Piece("c", sheet, {0, 128, 128, 128});
    ASSERT_NO_FATAL_FAILURE(Start(kDropped));
    // Row -1 clears the selection, so no picture is singled out to be held.
    Select(-1);
    MessageBoxes boxes;
    Editor().AlignWholeMap();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(At(0), QPoint(0, 0));
    EXPECT_EQ(At(1), QPoint(112, 0));
    EXPECT_EQ(At(2), QPoint(0, 128));
    EXPECT_TRUE(Editor().MapChangesPending());

    Editor().UndoChange();  // both moves at once
    EXPECT_EQ(At(1), QPoint(121, -5));
    EXPECT_EQ(At(2), QPoint(6, 137));
    Editor().RedoChange();
    EXPECT_EQ(At(1), QPoint(112, 0));
    EXPECT_EQ(At(2), QPoint(0, 128));

    Editor().SavePendingChanges();
    EXPECT_EQ(File(), "a|0|0\r\nb|112|0\r\nc|0|128\r\n");
}

TEST_F(AlignWindowsTest, TheSelectedPictureIsHeldAndThoseThatStayAreListed) {
    const QImage sheet = TexturedSheet(400, 300, 7);
    Piece("a", sheet, {0, 0, 128, 128});
    Piece("b", sheet, {112, 0, 128, 128});
    // Far from every other piece: nothing to align it to.
    Piece("far", sheet, {250, 160, 128, 128});
    // b already has its true place and a is off by 9, 4. With b held, a has to come to 0, 0;
    // holding a instead would shift b.
    ASSERT_NO_FATAL_FAILURE(Start({"a|9|4", "b|112|0", "far|900|900"}));
    Select(1);
    MessageBoxes boxes;
    Editor().AlignWholeMap();
    EXPECT_EQ(At(1), QPoint(112, 0));  // held
    EXPECT_EQ(At(0), QPoint(0, 0));
    EXPECT_EQ(At(2), QPoint(900, 900));
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string told = ToUtf8(boxes.texts[0]);
    // Only a moved, yet the total counts all three pictures, the held one and the far one
    // included.
    EXPECT_NE(told.find("Сдвинуто картинок: 1 из 3"), std::string::npos) << told;
    EXPECT_NE(told.find("«far»: " + DescribeReason(AlignReason::NoNeighbour)), std::string::npos) << told;
    EXPECT_EQ(told.find("«a»"), std::string::npos) << told;
}

TEST_F(AlignWindowsTest, PiecesOfSeaPlacedByTheGridAreNamed) {
    // 3 × 3 pieces edge to edge, the right column open sea with grain only.
    QImage sheet = TexturedSheet(480, 480, 29).convertToFormat(QImage::Format_RGB32);
    // A fixed seed gives the same grain on every run.
    std::mt19937 random(8);
    std::normal_distribution<double> grain(0.0, 2.0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x) {
            // The right column's pieces start at 320, so they are sea throughout. The middle ones
            // end at 319 and are sea from 300 on, so both sides of that seam show only grain.
            const QRgb p = x >= 300 ? qRgb(30, 60, 140) : sheet.pixel(x, y);
            // Rounding keeps the grain centred on the colour, and the clamp keeps a channel from
            // running outside its eight bits.
            auto channel = [&](int c) { return std::clamp(int(std::lround(c + grain(random))), 0, 255); };
            sheet.setPixel(x, y, qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p))));
        }
    // Piece 0 has no offset because it is the one selected and held, which fixes where the grid
    // lies. Piece 5, for example, belongs at 320, 160 and is listed at 330, 168.
    const int offsets[9][2] = {{0, 0}, {7, -9}, {-12, 5}, {4, 11}, {-6, -3}, {10, 8}, {-8, 6}, {5, -10}, {-4, 13}};
    TextList lines;
    for (int i = 0; i < 9; ++i) {
        const int x = 160 * (i % 3), y = 160 * (i / 3);
        const std::string name = "p" + std::to_string(i);
        Piece(name, sheet, {x, y, 160, 160});
        lines.push_back(name + "|" + std::to_string(x + offsets[i][0]) + "|" + std::to_string(y + offsets[i][1]));
    }
    ASSERT_NO_FATAL_FAILURE(Start(lines));
    Select(0);
    MessageBoxes boxes;
    Editor().AlignWholeMap();
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(At(i), QPoint(160 * int(i % 3), 160 * int(i / 3))) << "piece " << i;
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string told = ToUtf8(boxes.texts[0]);
    // Eight of nine, since p0 is held. The sea pieces must be named as placed by the grid, while
    // p4, which has texture to match, must not be.
    EXPECT_NE(told.find("Сдвинуто картинок: 8 из 9"), std::string::npos) << told;
    EXPECT_NE(told.find("Поставлены по сетке карты"), std::string::npos) << told;
    for (const char* sea : {"«p2»", "«p5»", "«p8»"}) EXPECT_NE(told.find(sea), std::string::npos) << told;
    EXPECT_EQ(told.find("«p4»"), std::string::npos) << told;
    EXPECT_EQ(told.find("Остались на месте"), std::string::npos) << told;
}

TEST_F(AlignWindowsTest, EscDuringTheWholeMapLeavesEveryPictureWhereItWas) {
    const QImage sheet = TexturedSheet(400, 300, 7);
    Piece("a", sheet, {0, 0, 128, 128});
    Piece("b", sheet, {112, 0, 128, 128});
    Piece("c", sheet, {0, 128, 128, 128});
    ASSERT_NO_FATAL_FAILURE(Start(kDropped));
    // Without a delay the progress window appears even if the run is short, so there is something
    // to press Esc in.
    SetAlignProgressDelay(0);
    bool progressShown = false;
    int otherBoxes = 0;
    {
        ModalWatch watch([&](QWidget* modal) {
            if (qobject_cast<QProgressDialog*>(modal)) {
                progressShown = true;
                QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
            } else {
                // Any other window is closed so that it cannot block the test, and counted because
                // stopping a run must bring up no box.
                ++otherBoxes;
                modal->close();
            }
        });
        Editor().AlignWholeMap();
    }
    // The delay is set outside the fixture and would otherwise carry over into later tests.
    SetAlignProgressDelay(400);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(At(1), QPoint(121, -5));
    EXPECT_EQ(At(2), QPoint(6, 137));
    EXPECT_FALSE(Editor().History().CanUndo());
    EXPECT_FALSE(Editor().MapChangesPending());
    EXPECT_EQ(otherBoxes, 0);
}

// The right button on a picture selects it and offers both commands; the
// first moves that picture.
TEST_F(AlignWindowsTest, TheViewsMenuSelectsThePictureUnderThePointerAndAlignsIt) {
    const QImage sheet = TexturedSheet(400, 300, 7);
    Piece("a", sheet, {0, 0, 128, 128});
    Piece("b", sheet, {112, 0, 128, 128});
    ASSERT_NO_FATAL_FAILURE(Start({"a|0|0", "b|121|-5"}));
    // Starts on a, so that row 1 at the end can only come from the right click.
    Select(0);
    QStringList items;
    // Set before the event is sent, because the open menu keeps control until it is closed. If no
    // menu appears, items stays empty and the comparison below fails.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text().section(QLatin1Char('\t'), 0, 0);
        if (auto* align = menu->findChild<QAction*>(QStringLiteral("AlignPicture"))) {
            menu->setActiveAction(align);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QWidget* viewport = ProgramView()->viewport();
    // With b at 121 this point is at column 221 of the map, well past a's last column, 127, so
    // only b lies under it.
    const QPoint onB(world.Tile(1)->Left() + 100, world.Tile(1)->Top() + 60);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onB, viewport->mapToGlobal(onB));
    QApplication::sendEvent(viewport, &event);
    EXPECT_EQ(items, QStringList({QStringLiteral("Подогнать к соседям"), QStringLiteral("Подогнать всю карту"),
                                  QStringLiteral("Подгонять при отпускании"), QStringLiteral("Сохранить для веба...")}));
    EXPECT_EQ(Editor().Controls().PictureList->currentRow(), 1);
    EXPECT_EQ(At(1), QPoint(112, 0));
}

}  // namespace
