// The tile pixel cache on its own, with tiles of a small owner and no
// window: the bound over what is near and what is far, pixels shared by the
// tiles of one file, palette pictures counted as indexes, readings in the
// background told to the owner, and pictures too large to show.
#include "picture/picturefile.h"
#include "windows/mapview/picturetile.h"
#include "windows/mapview/tilepixelcache.h"
#include "bmpclaims.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The view's part: tiles at the origin of an unscrolled field.
class Owner : public TileOwner {
public:
    Owner() : cache([this](bool resized) { arrivals.push_back(resized); }) {}
    QPoint ScrollPosition() const override { return {}; }
    void TileMoved() override {}
    void RepaintTiles() override {}
    TilePixelCache& Pixels() override { return cache; }

    PictureTile* Tile(const std::string& path, int width, int height) {
        tiles.push_back(std::make_unique<PictureTile>(*this));
        tiles.back()->SetFilePicture(path, width, height);
        return tiles.back().get();
    }
    // One look at the view finding these tiles near, nearest first.
    void Look(const std::vector<PictureTile*>& nearestFirst, bool now = true) {
        cache.BeginScan();
        for (PictureTile* tile : nearestFirst) cache.Near(tile);
        if (now)
            cache.EndScanNow();
        else
            cache.EndScan();
    }

    std::vector<bool> arrivals;  // resized, for each
    TilePixelCache cache;
    std::vector<std::unique_ptr<PictureTile>> tiles;
};

constexpr int kSide = 100;
constexpr int64_t kPlainBytes = 300 * kSide;  // 24 bits a pixel, rows of 300 bytes

class TilePixelCacheTest : public ::testing::Test {
protected:
    // A 24-bit picture of kSide x kSide (or the size given).
    std::string Plain(const std::string& name, QColor colour = Qt::blue, int width = kSide, int height = kSide) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(colour);
        const std::string path = folder.Path() + "/" + name + ".bmp";
        EXPECT_TRUE(image.save(QString::fromStdString(ToUtf8(path)), "BMP"));
        return path;
    }
    std::vector<PictureTile*> Plains(int count) {
        std::vector<PictureTile*> tiles;
        for (int i = 0; i < count; ++i) tiles.push_back(owner.Tile(Plain("p" + std::to_string(i)), kSide, kSide));
        return tiles;
    }
    static std::vector<bool> InMemory(const std::vector<PictureTile*>& tiles) {
        std::vector<bool> held;
        for (const PictureTile* tile : tiles) held.push_back(tile->PixelsInMemory());
        return held;
    }

    TempProgramFolder folder;
    Owner owner;
};

TEST_F(TilePixelCacheTest, NearTilesAreReadNearestFirstAsFarAsTheBoundGoes) {
    // Before a picture was ever read, its size at 4 bytes a pixel stands for it.
    const int64_t unread = 4 * kSide * kSide;
    const struct {
        int64_t bound;
        std::vector<bool> read;
    } cases[] = {
        {0, {true, false, false, false}},  // the nearest always shows
        {unread, {true, false, false, false}},
        {3 * unread, {true, true, true, false}},
        {int64_t(1) << 30, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        Owner fresh;
        owner.cache.ForgetAll();
        std::vector<PictureTile*> tiles;
        for (int i = 0; i < 4; ++i) tiles.push_back(fresh.Tile(Plain("p" + std::to_string(i)), kSide, kSide));
        fresh.cache.SetBound(c.bound);
        fresh.Look(tiles);
        EXPECT_EQ(InMemory(tiles), c.read);
        // Looked at again, the same tiles stay: nothing is read or given back in turn.
        fresh.Look(tiles);
        EXPECT_EQ(InMemory(tiles), c.read);
    }
}

TEST_F(TilePixelCacheTest, FarPixelsGoBackLeastRecentlySeenFirst) {
    const std::vector<PictureTile*> tiles = Plains(4);
    owner.cache.SetBound(2 * kPlainBytes);
    for (int i = 0; i < 3; ++i) owner.Look({tiles[size_t(i)]});
    EXPECT_EQ(InMemory(tiles), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(owner.cache.Bytes(), 2 * kPlainBytes);
    // Seen again, tile 1 is kept over tile 2.
    owner.Look({tiles[1]});
    owner.Look({tiles[3]});
    EXPECT_EQ(InMemory(tiles), (std::vector<bool>{false, true, false, true}));
    // A smaller bound gives back at once, all but what is near.
    owner.cache.SetBound(0);
    EXPECT_EQ(InMemory(tiles), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(owner.cache.Bytes(), kPlainBytes);
}

TEST_F(TilePixelCacheTest, TilesOfOneFileShareOneCopyCountedOnce) {
    const std::string path = Plain("same");
    std::vector<PictureTile*> tiles;
    for (int i = 0; i < 3; ++i) tiles.push_back(owner.Tile(path, kSide, kSide));
    // Within a bound of one picture: counted once, they are all near.
    owner.cache.SetBound(kPlainBytes);
    owner.Look(tiles);
    ASSERT_EQ(InMemory(tiles), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(tiles[0]->Pixels().constBits(), tiles[2]->Pixels().constBits());
    EXPECT_EQ(owner.cache.Bytes(), kPlainBytes);
    // An outline is drawn on a copy of the tile's own, counted as its own.
    tiles[1]->Outline();
    EXPECT_NE(tiles[0]->Pixels().constBits(), tiles[1]->Pixels().constBits());
    EXPECT_EQ(owner.cache.Bytes(), 2 * kPlainBytes);
    owner.cache.Forget(tiles[1]);
    EXPECT_EQ(owner.cache.Bytes(), kPlainBytes);
}

TEST_F(TilePixelCacheTest, PalettePicturesAreKeptAsIndexesAndCountedSo) {
    QImage indexed(kSide, kSide, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0)});
    indexed.fill(1);
    const std::string path = folder.Path() + "/indexed.bmp";
    ASSERT_TRUE(indexed.save(QString::fromStdString(ToUtf8(path)), "BMP"));
    const std::string rle = folder.Path() + "/rle.bmp";
    WriteBytes(rle, RunLengthClaim(kSide, kSide));
    PictureTile* palette = owner.Tile(path, kSide, kSide);
    PictureTile* runs = owner.Tile(rle, kSide, kSide);
    owner.Look({palette, runs});
    EXPECT_EQ(palette->Pixels().format(), QImage::Format_Indexed8);
    EXPECT_EQ(palette->Pixels().pixel(5, 5), qRgb(200, 100, 0));
    EXPECT_EQ(runs->Pixels().pixel(5, 5), qRgb(0, 128, 0));
    EXPECT_EQ(owner.cache.Bytes(), 2 * IndexedBytes(kSide, kSide));
    // Red is among the run-length picture's colours: framed, it stays indexed.
    runs->Outline();
    EXPECT_EQ(runs->Pixels().format(), QImage::Format_Indexed8);
    EXPECT_EQ(runs->Pixels().pixel(0, 0), qRgb(255, 0, 0));
    // Handed out to draw on, it becomes 32-bit and the tile's own.
    QImage& drawn = palette->Picture();
    EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
    EXPECT_EQ(drawn.pixel(5, 5), qRgb(200, 100, 0));
    EXPECT_EQ(owner.cache.Bytes(), IndexedBytes(kSide, kSide));
}

TEST_F(TilePixelCacheTest, ReadingsInTheBackgroundAreToldToTheOwner) {
    PictureTile* same = owner.Tile(Plain("same"), kSide, kSide);
    // Changed since its header was read: the tile takes the new size.
    PictureTile* changed = owner.Tile(Plain("changed", Qt::red, 30, 40), kSide, kSide);
    owner.Look({same}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return same->PixelsInMemory(); }, 5000));
    EXPECT_EQ(owner.arrivals, std::vector<bool>{false});
    owner.Look({changed}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed->PixelsInMemory(); }, 5000));
    EXPECT_EQ(owner.arrivals, (std::vector<bool>{false, true}));
    EXPECT_EQ(QSize(changed->Width(), changed->Height()), QSize(30, 40));
}

TEST_F(TilePixelCacheTest, AReadingForATileThatWentIsThrownAway) {
    PictureTile* tile = owner.Tile(Plain("p"), kSide, kSide);
    owner.Look({tile}, false);
    owner.cache.Forget(tile);
    owner.tiles.clear();
    QTest::qWait(200);
    EXPECT_EQ(owner.cache.Bytes(), 0);
}

TEST_F(TilePixelCacheTest, APictureTooLargeToShowIsNeverRead) {
    // 32768 x 32768 claimed by 1 MiB of codes: more than the largest picture.
    const std::string path = folder.Path() + "/huge.bmp";
    WriteBytes(path, RunLengthClaim(32768, 32768, (size_t(1) << 20) + 64));
    PictureInfo info;
    ASSERT_TRUE(ReadPictureInfo(path, info));
    EXPECT_GT(info.Bytes, TilePixelCache::LargestPicture());
    PictureTile* tile = owner.Tile(path, 32768, 32768);
    owner.Look({tile});
    EXPECT_FALSE(tile->HasPicture());
    EXPECT_EQ(owner.cache.Bytes(), 0);
}

}  // namespace
