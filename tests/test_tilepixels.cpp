// Pixels of map pictures read when their tiles come near the visible part:
// sizes from headers at opening, the first screenful complete, pixels that
// arrive and get painted, a byte bound that gives far pixels back but keeps
// drawn-on ones, and files that change or go after the opening.
#include "bmpclaims.h"
#include "mapworld.h"

#include "picture/picturereadahead.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kFar = 20000;  // well beyond the visible part and its margin

// A run-length (RLE8) BMP, blue above red (the lower half, rounded down):
// a kind whose header alone does not settle that it reads.
std::string RunLengthBmp(int width = 4, int height = 2) {
    const std::string palette = std::string("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8);  // blue, red
    std::string codes;
    for (int y = 0; y < height; ++y)  // bottom row first
        codes += {char(width), char(y < height / 2 ? 1 : 0), '\0', '\0'};
    codes += {'\0', '\1'};
    return Rle8File(width, height, palette, codes);
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

class TilePixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("near.bmp", 30, 20, Qt::blue);
        world.Picture("far.bmp", 40, 10, Qt::green);
        world.Picture("far2.bmp", 40, 10, Qt::yellow);
    }

    void StartWith(const TextList& lines) {
        world.Map("m", lines);
        world.Start({"m"});
    }
    // Scrolls as far towards the tile as the view goes and paints, which asks
    // for the pixels near it.
    static void ScrollToTile(const PictureTile* tile) {
        const int x = tile->Left() + ProgramView()->HorzScrollPosition();
        const int y = tile->Top() + ProgramView()->VertScrollPosition();
        ProgramView()->ScrollTo(x, y);
        QApplication::processEvents();  // the bars settle the visible part
        ProgramView()->ScrollTo(x, y);
        ProgramView()->viewport()->grab();
    }
    static bool WaitForPixels(const PictureTile* tile) {
        return QTest::qWaitFor([tile] { return tile->PixelsInMemory(); }, 5000);
    }
    static QImage Shot() { return ProgramView()->viewport()->grab().toImage(); }
    // The view's pixel 5, 5 into the tile.
    static QRgb InTile(const PictureTile* tile) { return At(Shot(), tile->Left() + 5, tile->Top() + 5); }

    MapWorld world;
};

TEST_F(TilePixelsTest, OpeningGivesSizesFromHeadersAndPixelsOnlyForTheFirstScreenful) {
    StartWith({"near|0|0", "far|" + std::to_string(kFar) + "|0"});
    const PictureTile* near = world.Tile(0);
    const PictureTile* far = world.Tile(1);
    EXPECT_TRUE(near->PixelsInMemory());
    EXPECT_FALSE(far->PixelsInMemory());
    EXPECT_TRUE(far->HasPicture());
    EXPECT_EQ(QSize(far->Width(), far->Height()), QSize(40, 10));
    // The scroll range reaches the far tile before its pixels are read.
    ProgramView()->UpdateScrollRange();
    EXPECT_EQ(ProgramView()->horizontalScrollBar()->maximum() + ProgramView()->viewport()->width(), kFar + 40);
    EXPECT_EQ(InTile(near), qRgb(0, 0, 255));
    // A look at the picture reads it.
    EXPECT_EQ(At(far->Picture(), 3, 3), qRgb(0, 255, 0));
}

TEST_F(TilePixelsTest, RunLengthPicturesAreReadAtOpeningAndStillGiveBackTheirPixels) {
    world.RawPicture("rle.bmp", RunLengthBmp());
    world.Map("empty", {});
    world.Start({"empty"});
    ProgramView()->SetPixelCacheBound(0);
    const std::string far = std::to_string(kFar);
    world.Map("m", {"rle|" + far + "|0", "rle|0|" + far, "near|0|0"});
    world.Open("m");
    // Read whole at opening, then given back: they are far from the view.
    EXPECT_FALSE(world.Tile(1)->PixelsInMemory());
    const PictureTile* near = world.Tile(2);  // const: a look, not a drawing that keeps the pixels
    EXPECT_TRUE(near->PixelsInMemory());
    EXPECT_EQ(ProgramView()->PixelCacheBytes(), near->Picture().sizeInBytes());
    PictureTile* rle = world.Tile(0);
    EXPECT_TRUE(rle->HasPicture());
    EXPECT_FALSE(rle->PixelsInMemory());
    EXPECT_EQ(QSize(rle->Width(), rle->Height()), QSize(4, 2));
    ScrollToTile(rle);
    ASSERT_TRUE(WaitForPixels(rle));
    EXPECT_EQ(At(rle->Picture(), 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(rle->Picture(), 3, 1), qRgb(255, 0, 0));
}

TEST_F(TilePixelsTest, AMessageBoxDuringTheOpeningHoldsDecodedPixelsWithinTheBound) {
    // 1024 x 1024 claimed by 60 bytes each: 1 MiB of palette indexes decoded.
    constexpr int kSide = 1024;
    const int64_t picture = IndexedPictureBytes(kSide, kSide);
    TextList lines = {"missing|0|0"};
    for (int i = 0; i < 12; ++i) {
        world.RawPicture("r" + std::to_string(i) + ".bmp", RunLengthClaim(kSide, kSide));
        lines.push_back("r" + std::to_string(i) + "|" + std::to_string(kFar + i * 2000) + "|0");
    }
    world.Map("empty", {});
    world.Start({"empty"});
    ProgramView()->SetPixelCacheBound(3 * picture);
    world.Map("m", lines);
    int64_t heldWhileTheBoxIsUp = -1;
    OnNextModal([&](QWidget* modal) {
        // As far as the read-ahead may run while nobody takes its pictures.
        for (int i = 0; i < 50 && ProgramEditor()->OpeningPictures()->HeldBytes() != heldWhileTheBoxIsUp; ++i) {
            heldWhileTheBoxIsUp = ProgramEditor()->OpeningPictures()->HeldBytes();
            QTest::qWait(100);
        }
        heldWhileTheBoxIsUp = ProgramEditor()->OpeningPictures()->HeldBytes();
        modal->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click();
    });
    world.Open("m");
    // The bound, and at most the line the opening waits for beyond it.
    EXPECT_GE(heldWhileTheBoxIsUp, 3 * picture);
    EXPECT_LE(heldWhileTheBoxIsUp, 4 * picture);
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 13u);
    for (size_t i = 1; i < 13; ++i) EXPECT_EQ(QSize(world.Tile(i)->Width(), world.Tile(i)->Height()), QSize(kSide, kSide));
    // Far from the view, given back down to the bound.
    EXPECT_LE(ProgramView()->PixelCacheBytes(), 3 * IndexedBytes(kSide, kSide));
}

TEST_F(TilePixelsTest, APictureTooLargeToShowIsReportedAsMissingInFileOrder) {
    // 32768 x 32768 claimed by 1 MiB of codes: more than the view may hold.
    world.RawPicture("huge.bmp", RunLengthClaim(32768, 32768, (size_t(1) << 20) + 64));
    MessageBoxes boxes;
    StartWith({"huge|0|0", "gone|5|5", "near|0|0"});
    const std::string missing = Text1251("Нет файла изображения:") + "\n";  // the box breaks the line there
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{missing + world.folder.File("img/huge.bmp"),
                                                      missing + world.folder.File("img/gone.bmp")}));
    EXPECT_FALSE(world.Tile(0)->HasPicture());
    EXPECT_EQ(QSize(world.Tile(0)->Width(), world.Tile(0)->Height()), QSize(0, 0));
    EXPECT_TRUE(world.Tile(2)->PixelsInMemory());
}

TEST_F(TilePixelsTest, PixelsArriveAndArePainted) {
    StartWith({"near|0|0", "far|" + std::to_string(kFar) + "|0"});
    const PictureTile* far = world.Tile(1);
    ScrollToTile(far);
    ASSERT_TRUE(WaitForPixels(far));
    QTest::qWait(20);  // the repaint the arrival asked for
    EXPECT_EQ(InTile(far), qRgb(0, 255, 0));
    // Back at the origin the near tile is still there.
    ProgramView()->ScrollTo(0, 0);
    EXPECT_EQ(InTile(world.Tile(0)), qRgb(0, 0, 255));
}

TEST_F(TilePixelsTest, SmallBoundGivesFarPixelsBackButKeepsDrawnOnes) {
    const std::string far = std::to_string(kFar);
    const std::string farther = std::to_string(2 * kFar);
    StartWith({"near|0|0", "far|" + far + "|0", "far2|" + farther + "|0", "far|0|" + far});
    PictureTile* near = world.Tile(0);
    PictureTile* outlined = world.Tile(1);
    PictureTile* other = world.Tile(2);
    PictureTile* drawn = world.Tile(3);
    ProgramView()->SetPixelCacheBound(0);

    // Drawn on through Picture(): those pixels are the only copy now.
    drawn->Picture().setPixel(1, 1, qRgb(255, 0, 255));
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    ProgramEditor()->Controls().Outline->click();

    for (const PictureTile* tile : {outlined, other, near}) {
        ScrollToTile(tile);
        ASSERT_TRUE(WaitForPixels(tile));
        ProgramView()->viewport()->grab();  // a look from here: what is far may go
    }
    EXPECT_FALSE(outlined->PixelsInMemory());
    EXPECT_FALSE(other->PixelsInMemory());
    EXPECT_TRUE(near->PixelsInMemory());
    EXPECT_TRUE(drawn->PixelsInMemory());
    EXPECT_EQ(At(drawn->Picture(), 1, 1), qRgb(255, 0, 255));
    // Read again, the outlined picture is framed again.
    const QImage& framed = outlined->Picture();
    EXPECT_EQ(At(framed, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(At(framed, 39, 9), qRgb(255, 0, 0));
    EXPECT_EQ(At(framed, 5, 5), qRgb(0, 255, 0));

    // A roomy bound keeps what was read.
    ProgramView()->SetPixelCacheBound(int64_t(1) << 30);
    ScrollToTile(other);
    ASSERT_TRUE(WaitForPixels(other));
    ScrollToTile(near);
    EXPECT_TRUE(other->PixelsInMemory());
    EXPECT_GT(ProgramView()->PixelCacheBytes(), 0);
}

// The tiles show one copy of the pixels, not copies of their own.
bool SamePixels(const PictureTile* a, const PictureTile* b) {
    return a->Picture().constBits() == b->Picture().constBits();
}

TEST_F(TilePixelsTest, LinesNamingOneFileShareItsPixelsAndAnOutlineFramesOnlyItsTile) {
    world.RawPicture("rle.bmp", RunLengthBmp(10, 6));
    const char* const files[] = {
        "near",  // plain 24-bit: read when in view
        "rle",   // run lengths: read at opening
    };
    const QRgb inside = qRgb(0, 0, 255);  // both blue at the top
    world.Map("empty", {});
    world.Start({"empty"});
    for (const std::string file : files) {
        SCOPED_TRACE(file);
        world.Map("m", {file + "|0|0", file + "|50|0", file + "|100|0", "far|" + std::to_string(kFar) + "|0"});
        world.Open("m");
        const PictureTile* first = world.Tile(0);
        const PictureTile* second = world.Tile(1);
        const PictureTile* third = world.Tile(2);
        ASSERT_TRUE(first->PixelsInMemory() && second->PixelsInMemory() && third->PixelsInMemory());
        EXPECT_TRUE(SamePixels(first, second));
        EXPECT_TRUE(SamePixels(first, third));
        const int64_t bytes = first->Picture().sizeInBytes();
        EXPECT_EQ(ProgramView()->PixelCacheBytes(), bytes);

        ProgramEditor()->Controls().PictureList->setCurrentRow(1);
        ProgramEditor()->Controls().Outline->click();
        EXPECT_EQ(At(second->Picture(), 0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(At(second->Picture(), 1, 1), inside);
        for (const PictureTile* other : {first, third}) {
            EXPECT_EQ(At(other->Picture(), 0, 0), inside);
            EXPECT_EQ(At(other->Picture(), 1, 1), inside);
        }
        EXPECT_TRUE(SamePixels(first, third));
        EXPECT_EQ(ProgramView()->PixelCacheBytes(), 2 * bytes);
        const QImage shot = Shot();
        EXPECT_EQ(At(shot, first->Left(), first->Top()), inside);
        EXPECT_EQ(At(shot, second->Left(), second->Top()), qRgb(255, 0, 0));
        EXPECT_EQ(At(shot, third->Left(), third->Top()), inside);

        // Given back and read again: shared again, and the outline drawn again
        // on the outlined tile alone.
        ProgramView()->SetPixelCacheBound(0);
        ScrollToTile(world.Tile(3));
        ASSERT_TRUE(WaitForPixels(world.Tile(3)));
        ProgramView()->viewport()->grab();
        EXPECT_FALSE(first->PixelsInMemory() || second->PixelsInMemory() || third->PixelsInMemory());
        ProgramView()->SetPixelCacheBound(int64_t(1) << 30);
        ScrollToTile(first);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            ProgramView()->viewport()->grab();
            return first->PixelsInMemory() && second->PixelsInMemory() && third->PixelsInMemory();
        }, 5000));
        EXPECT_TRUE(SamePixels(first, third));
        EXPECT_FALSE(SamePixels(first, second));
        EXPECT_EQ(At(second->Picture(), 0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(At(first->Picture(), 0, 0), inside);
        EXPECT_EQ(At(third->Picture(), 0, 0), inside);
    }
}

TEST_F(TilePixelsTest, ARunLengthFileNamedAgainFarDownTheMapIsSharedThere) {
    world.RawPicture("rle.bmp", RunLengthBmp(10, 6));
    // More lines between than the opening reads ahead.
    TextList lines = {"rle|0|0"};
    for (int i = 0; i < 600; ++i) lines.push_back("far|" + std::to_string(kFar + i * 40) + "|" + std::to_string(kFar));
    lines.push_back("rle|50|0");
    lines.push_back("rle|0|" + std::to_string(kFar));
    StartWith(lines);
    const PictureTile* first = world.Tile(0);
    const PictureTile* inView = world.Tile(601);
    const PictureTile* far = world.Tile(602);
    ASSERT_TRUE(first->PixelsInMemory() && inView->PixelsInMemory());
    EXPECT_TRUE(SamePixels(first, inView));
    EXPECT_EQ(QSize(far->Width(), far->Height()), QSize(10, 6));
    ScrollToTile(far);
    ASSERT_TRUE(WaitForPixels(far));
    EXPECT_EQ(At(far->Picture(), 2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(At(far->Picture(), 2, 0), qRgb(0, 0, 255));
}

TEST_F(TilePixelsTest, FilesChangedOrGoneAfterOpeningShowWhatTheyHoldWithoutAMessage) {
    const std::string far = std::to_string(kFar);
    StartWith({"near|0|0", "far|" + far + "|0", "far2|0|" + far});
    MessageBoxes boxes;
    world.Picture("far.bmp", 50, 12, Qt::red);  // changed, size and all
    ASSERT_TRUE(QFile::remove(QString::fromStdString(ToUtf8(world.folder.Path() + "/img/far2.bmp"))));

    PictureTile* changed = world.Tile(1);
    ScrollToTile(changed);
    ASSERT_TRUE(WaitForPixels(changed));
    EXPECT_EQ(QSize(changed->Width(), changed->Height()), QSize(50, 12));
    EXPECT_EQ(At(changed->Picture(), 5, 5), qRgb(255, 0, 0));

    PictureTile* gone = world.Tile(2);
    ScrollToTile(gone);
    EXPECT_TRUE(QTest::qWaitFor([gone] { return !gone->HasPicture(); }, 5000));
    EXPECT_FALSE(gone->PixelsInMemory());
    EXPECT_EQ(QSize(gone->Width(), gone->Height()), QSize(40, 10));  // its place stays
    EXPECT_NE(InTile(gone), qRgb(255, 255, 0));
    EXPECT_TRUE(boxes.texts.empty());

    // Loading again reads the file anew: back, it shows; still gone, it is reported.
    world.Picture("far2.bmp", 40, 10, Qt::cyan);
    ProgramEditor()->Controls().PictureList->setCurrentRow(2);
    ProgramEditor()->Controls().ReloadPicture->click();
    EXPECT_EQ(At(gone->Picture(), 5, 5), qRgb(0, 255, 255));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(TilePixelsTest, LoadingAgainReadsTheFileEvenWithItsPixelsInMemory) {
    StartWith({"near|0|0"});
    PictureTile* tile = world.Tile(0);
    ASSERT_TRUE(tile->PixelsInMemory());
    world.Picture("near.bmp", 30, 20, Qt::white);
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().ReloadPicture->click();
    EXPECT_EQ(At(tile->Picture(), 5, 5), qRgb(255, 255, 255));
}

TEST_F(TilePixelsTest, TilesDestroyedWhileTheirPixelsAreReadTakeNothing) {
    TextList lines;
    for (int i = 0; i < 200; ++i) lines.push_back("far|" + std::to_string(kFar + i * 40) + "|0");
    StartWith(lines);
    ScrollToTile(world.Tile(0));
    // Reopening and deleting while readings are under way.
    world.Open("m");
    ScrollToTile(world.Tile(10));
    ProgramEditor()->Controls().PictureList->setCurrentRow(10);
    {
        MessageBoxes boxes;
        ProgramEditor()->Controls().DeletePicture->click();  // asks first; the first button agrees
    }
    QTest::qWait(50);
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 199u);
    ScrollToTile(world.Tile(10));
    EXPECT_TRUE(WaitForPixels(world.Tile(10)));
}

}  // namespace
