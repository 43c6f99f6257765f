// The balloon: its exact pixels from the label size, and the window that
// shows them (mask, placement, replacements, redraws).

#include "lib/hint.h"
#include "lib/hintpicture.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/imagecontrol.h"
#include "platform/text1251.h"

#include <QLabel>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRgb kKey = 0;
// One step off black, because pure black is the see-through key; RGB_MASK drops the alpha byte so
// that comparisons look at the colour alone.
const QRgb kOutline = qRgb(1, 0, 0) & RGB_MASK;
const QRgb kYellow = qRgb(255, 255, 0) & RGB_MASK;

QRgb At(const QImage& picture, int x, int y) { return picture.pixel(x, y) & RGB_MASK; }

// The smallest rectangle holding every pixel that is not see-through.
QRect Drawn(const QImage& picture) {
    // Starts as a null rectangle, which the first pixel united with it replaces; a wholly
    // see-through picture gives a null result.
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (At(picture, x, y) != kKey) drawn |= QRect(x, y, 1, 1);
    return drawn;
}

bool RowsSeeThrough(const QImage& picture, int fromRow) {
    for (int y = fromRow; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (At(picture, x, y) != kKey) return false;
    return true;
}

TEST(HintPicture, NoTailWithA60By13Label) {
    const HintLayout layout = LayOutHint(QSize(60, 13), 4);
    // Colours are passed with red in the low byte: 0x00FFFF is red FF, green FF, blue 00, thus
    // yellow.
    const QImage picture = DrawHintPicture(layout, 4, 0x00FFFF);
    // The label's 60 pixels make W 65 and its 13 rows make H 18. The picture is W + 10 = 75 wide,
    // and the frame ends at column 65 + 5 = 70 and row 5 + 18 = 23, leaving columns 71 to 74 and
    // rows 24 to 42 see-through.
    EXPECT_EQ(picture.size(), QSize(75, 43));
    EXPECT_EQ(layout.LabelPos, QPoint(5, 5));
    EXPECT_EQ(Drawn(picture), QRect(QPoint(0, 0), QPoint(70, 23)));
    EXPECT_TRUE(RowsSeeThrough(picture, 24));  // the 19 rows below
    for (int y = 0; y < 43; ++y)
        for (int x = 71; x < 75; ++x) ASSERT_EQ(At(picture, x, y), kKey) << x << "," << y;
    // Straight edges in colour 1, the inside filled, corners rounded off.
    for (const QPoint p : {QPoint(35, 0), QPoint(35, 23), QPoint(0, 12), QPoint(70, 12)})
        EXPECT_EQ(At(picture, p.x(), p.y()), kOutline) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(6, 6), QPoint(35, 12), QPoint(69, 12), QPoint(2, 3), QPoint(67, 21)})
        EXPECT_EQ(At(picture, p.x(), p.y()), kYellow) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(0, 0), QPoint(70, 0), QPoint(0, 23), QPoint(70, 23)})
        EXPECT_EQ(At(picture, p.x(), p.y()), kKey) << p.x() << "," << p.y();
}

TEST(HintPicture, TailTopRight) {
    const HintLayout layout = LayOutHint(QSize(60, 13), 0);
    const QImage picture = DrawHintPicture(layout, 0, 0x00FFFF);
    // A top tail moves the label from row 5 to row 20 to make room above; the frame starts five
    // rows over the label, at row 15, and the tail reaches up to row 0.
    EXPECT_EQ(layout.T, 20);
    EXPECT_EQ(picture.size(), QSize(75, 88));
    EXPECT_EQ(At(picture, 65, 0), kOutline);  // the tip
    EXPECT_EQ(Drawn(picture), QRect(QPoint(0, 0), QPoint(70, 38)));
    EXPECT_EQ(At(picture, 35, 15), kOutline);  // the frame's top edge, away from the tail
    EXPECT_EQ(At(picture, 0, 30), kOutline);
    EXPECT_EQ(At(picture, 35, 38), kOutline);
    EXPECT_EQ(At(picture, 58, 15), kYellow);  // the opened base
    EXPECT_EQ(At(picture, 64, 3), kYellow);   // inside the tail
    EXPECT_EQ(At(picture, 40, 5), kKey);      // beside it
    EXPECT_TRUE(RowsSeeThrough(picture, 39));  // the 49 rows below
}

// Every tail: the tip in colour 1, the fill running through the opened base
// into the tail, and nothing leaking out of frame and tail.
TEST(HintPicture, EveryTailCorner) {
    struct Case {
        uint8_t corner;
        QPoint tip, insideTail;
        QRect frame;
    };
    // Label 60 x 13: W 65; with a top tail T 20, H 33; otherwise T 5, H 18.
    const std::vector<Case> cases = {
        {0, {65, 0}, {64, 3}, QRect(QPoint(0, 15), QPoint(70, 38))},
        {1, {5, 38}, {6, 35}, QRect(QPoint(0, 0), QPoint(70, 23))},
        {2, {5, 0}, {6, 3}, QRect(QPoint(0, 15), QPoint(70, 38))},
        {3, {65, 38}, {64, 35}, QRect(QPoint(0, 0), QPoint(70, 23))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.corner));
        const QImage picture = DrawHintPicture(LayOutHint(QSize(60, 13), c.corner), c.corner, 0x00FF00);
        const QRgb lime = qRgb(0, 255, 0) & RGB_MASK;
        EXPECT_EQ(At(picture, c.tip.x(), c.tip.y()), kOutline);
        EXPECT_EQ(At(picture, c.insideTail.x(), c.insideTail.y()), lime);
        // Uniting takes the bounding box: for corner 1 the frame's rows 0 to 23 and the tip at (5,
        // 38) give columns 0 to 70 and rows 0 to 38.
        EXPECT_EQ(Drawn(picture), c.frame | QRect(c.tip, QSize(1, 1)));
        // The strip where tail fill is allowed: 16 columns, 5 to 20 for a left tip and 50 to 65
        // for a right one, running from the tip's row to the far edge of the frame. Fill spilling
        // past the outline would land outside it.
        const QRect tail = QRect(c.tip, QSize(1, 1)) | QRect(c.tip.x() == 5 ? 5 : 50, c.frame.top(), 16, c.frame.height());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (At(picture, x, y) == lime) ASSERT_TRUE(c.frame.contains(x, y) || tail.contains(x, y)) << x << "," << y;
    }
}

TEST(HintPicture, NarrowLabelKeepsTheMinimumWidth) {
    for (const int width : {0, 1, 14}) {
        const HintLayout layout = LayOutHint(QSize(width, 13), 4);
        // W is the label width plus 5 but at least 20: 14 would give 19 and is raised, 15 gives 20
        // exactly and 16 gives 21.
        EXPECT_EQ(layout.W, 20);
        EXPECT_EQ(layout.Client.width(), 30);
        EXPECT_EQ(Drawn(DrawHintPicture(layout, 4, 0x00FFFF)), QRect(QPoint(0, 0), QPoint(25, 23)));
    }
    EXPECT_EQ(LayOutHint(QSize(15, 13), 4).W, 20);
    EXPECT_EQ(LayOutHint(QSize(16, 13), 4).W, 21);
}

// ---- the window ----------------------------------------------------------

class HintWindow : public ::testing::Test {
protected:
    static QRegion MaskOf(const tHint& hint) { return hint.Window()->mask(); }
};

TEST_F(HintWindow, ShowsThePictureOfItsMeasuredLabel) {
    for (const uint8_t corner : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(int(corner));
        tHint hint(Text1251("Загрузка карты: 42%"), 100, 100, 0x00FF00, 0xFF0000, 9, corner);
        QWidget* window = hint.Window();
        const QSize label = hint.Label()->size();
        // Expected values come from the size the label measured for itself, so the test holds with
        // whatever font the machine has.
        const HintLayout layout = LayOutHint(label, corner);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), layout.Client);
        EXPECT_EQ(hint.Label()->pos(), QPoint(5, layout.T));
        EXPECT_EQ(hint.Picture()->geometry(), QRect(QPoint(0, 0), layout.Client));
        EXPECT_EQ(hint.Picture()->Picture(), DrawHintPicture(layout, corner, 0x00FF00));
        EXPECT_EQ(window->childAt(hint.Label()->geometry().center()), hint.Label());  // label above picture
        EXPECT_EQ(hint.Label()->text(), QStringLiteral("Загрузка карты: 42%"));
        EXPECT_EQ(hint.Label()->font().pointSize(), 9);
        // 0xFF0000 puts FF into the blue byte, since red is the low one.
        EXPECT_EQ(hint.Label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // Black is really see-through: it is cut out of the window.
        const QImage& picture = hint.Picture()->Picture();
        // The mask has to agree with the picture pixel by pixel: a hole in the frame would let the
        // desktop through, and a missing cut would show black.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(MaskOf(hint).contains(QPoint(x, y)), At(picture, x, y) != kKey) << x << "," << y;
        EXPECT_FALSE(MaskOf(hint).contains(QPoint(5, layout.Client.height() - 1)));
    }
}

// A CR, CR LF or LF in the text starts a line; the balloon grows to the lines.
TEST_F(HintWindow, LineBreaksStartNewLines) {
    // The temporary balloon lives to the end of the statement, long enough for its label's size to
    // be copied out.
    const QSize oneLine = tHint("first", 10, 10, 0, 0, 0, 4).Label()->size();
    const QSize twoLines = tHint("first\nsecond", 10, 10, 0, 0, 0, 4).Label()->size();
    ASSERT_GT(twoLines.height(), oneLine.height());
    for (const char* text : {"first\rsecond", "first\r\nsecond"}) {
        tHint hint(text, 10, 10, 0, 0, 0, 4);
        EXPECT_EQ(hint.Label()->size(), twoLines) << text;
        EXPECT_EQ(hint.Window()->size(), LayOutHint(twoLines, 4).Client) << text;
    }
}

TEST_F(HintWindow, TakesNoInputAndStaysOnTop) {
    tHint hint("x", 0, 0, 0, 0, 0, 4);
    const Qt::WindowFlags flags = hint.Window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Clicks pass through to what lies underneath, and showing the balloon does not take the focus
    // from the window in use.
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(hint.Window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(hint.Window()->parentWidget(), nullptr);
}

TEST_F(HintWindow, NonPositiveValuesAreReplaced) {
    // Zero and negatives alike select the default of their argument: yellow fill, font colour 1
    // and 10 points.
    for (const int32_t bad : {0, -1, -100000}) {
        tHint hint("Text", 10, 10, bad, bad, bad, 4);
        EXPECT_EQ(hint.FillColor(), 0x00FFFF);
        EXPECT_EQ(hint.FontColor(), 1);
        EXPECT_EQ(hint.FontSize(), 10);
        EXPECT_EQ(hint.Label()->font().pointSize(), 10);
        EXPECT_EQ(hint.Label()->palette().color(QPalette::WindowText), QColor(1, 0, 0));
        EXPECT_EQ(hint.Label()->palette().color(QPalette::Window), QColor(255, 255, 0));
        EXPECT_EQ(At(hint.Picture()->Picture(), 6, 6), kYellow);
    }
}

TEST_F(HintWindow, KeptOnScreenOnlyTowardsRightAndBottom) {
    struct Case {
        int32_t left, top;
        bool clampLeft, clampTop;
    };
    // 5000 runs past the right or bottom edge and is pulled back until the window just fits; the
    // negative values stay as asked, leaving the window partly outside at the left or top.
    for (const Case& c : {Case{5000, -40, true, false}, Case{-30, 5000, false, true}, Case{20, 30, false, false}}) {
        tHint hint("Progress", c.left, c.top, 0, 0, 0, 1);
        const QWidget* window = hint.Window();
        const int left = c.clampLeft ? Application::ScreenWidth() - window->width() : c.left;
        // The bottom limit is the work area's height, while the right limit is the full screen
        // width.
        const int top = c.clampTop ? Application::WorkArea().height() - window->height() : c.top;
        EXPECT_EQ(window->pos(), QPoint(left, top)) << c.left << "," << c.top;
        EXPECT_EQ(hint.Left(), c.left);  // the request itself is kept
        EXPECT_EQ(hint.Top(), c.top);
    }
}

TEST_F(HintWindow, SetTextRedrawsOnlyForANewText) {
    tHint hint("10%", 5000, 20, 0, 0, 0, 0);
    QWidget* window = hint.Window();
    const QPoint placed = window->pos();
    const qint64 firstPicture = hint.Picture()->Picture().cacheKey();
    // Moved away by hand so that any new placing would show; the image's cacheKey would change too
    // if the picture were drawn again.
    window->move(1, 1);
    hint.SetText("10%");
    EXPECT_EQ(window->pos(), QPoint(1, 1));
    EXPECT_EQ(hint.Picture()->Picture().cacheKey(), firstPicture);

    hint.SetText("100% and a longer text");
    EXPECT_EQ(hint.Text(), "100% and a longer text");
    EXPECT_EQ(hint.Label()->text(), QStringLiteral("100% and a longer text"));
    EXPECT_EQ(window->size(), LayOutHint(hint.Label()->size(), 0).Client);
    // The request of 5000 is kept, so the wider window is placed from it again and not from the
    // (1, 1) it was moved to.
    EXPECT_EQ(window->pos(), QPoint(Application::ScreenWidth() - window->width(), 20));  // clamped anew
    // placed.x() was the screen width less the old window width, so the right side is that old
    // width.
    EXPECT_GT(window->width(), Application::ScreenWidth() - placed.x());
}

TEST_F(HintWindow, DestroyingRemovesTheWindow) {
    auto hint = std::make_unique<tHint>("x", 0, 0, 0, 0, 0, 4);
    // These pointers turn null on their own when the widgets are deleted.
    QPointer<QWidget> window = hint->Window();
    QPointer<QLabel> label = hint->Label();
    hint.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(label.isNull());
}

}  // namespace
