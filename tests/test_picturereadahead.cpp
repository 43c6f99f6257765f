// The opening's read-ahead: pictures handed over in file order, decoded
// pixels held within their bound until taken (a message box holding the
// opening up cannot let them pile up), lines of one file sharing one copy,
// and pictures too large to show failing without being decoded.
#include "app/picture/picturefile.h"
#include "app/picture/picturereadahead.h"
#include "bmpclaims.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kSide = 64;
const int64_t kPicture = IndexedPictureBytes(kSide, kSide);

class ReadAheadTest : public ::testing::Test {
protected:
    // The path of a run-length picture of kSide x kSide named name.
    std::string RunLength(const std::string& name) {
        const std::string path = folder.Path() + "/" + name + ".bmp";
        WriteBytes(path, RunLengthClaim(kSide, kSide));
        return path;
    }
    static ::testing::AssertionResult HeldSettlesAt(const PictureReadAhead& readAhead, int64_t bytes) {
        // Nothing more is decoded however long it waits.
        if (QTest::qWaitFor([&] { return readAhead.HeldBytes() == bytes; }, 5000)) QTest::qWait(100);
        if (readAhead.HeldBytes() == bytes) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "held " << readAhead.HeldBytes() << " bytes";
    }
    // What is held once the reading stopped, nobody taking.
    static int64_t SettledHeld(const PictureReadAhead& readAhead) {
        int64_t last = -1;
        for (int i = 0; i < 50 && readAhead.HeldBytes() != last; ++i) {
            last = readAhead.HeldBytes();
            QTest::qWait(100);
        }
        return readAhead.HeldBytes();
    }

    TempProgramFolder folder;
};

TEST_F(ReadAheadTest, DecodedPixelsWaitWithinTheBoundUntilTheirLinesAreTaken) {
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(RunLength("r" + std::to_string(i)));
    PictureReadAhead readAhead(paths, 2 * kPicture, kAnyPictureBytes);
    // Nobody takes (a box is up): two pictures' worth, and at most the line
    // the opening waits for beyond them.
    const int64_t held = SettledHeld(readAhead);
    EXPECT_GE(held, 2 * kPicture);
    EXPECT_LE(held, 3 * kPicture);
    OpenedPicture picture;
    ASSERT_TRUE(readAhead.Take(0, picture));
    EXPECT_EQ(picture.Pixels.format(), QImage::Format_Indexed8);
    EXPECT_EQ(QSize(picture.Width, picture.Height), QSize(kSide, kSide));
    EXPECT_EQ(picture.Pixels.pixel(3, 3), qRgb(0, 128, 0));
    // Taking one makes room for one more.
    const int64_t after = SettledHeld(readAhead);
    EXPECT_GE(after, 2 * kPicture);
    EXPECT_LE(after, 3 * kPicture);
    for (size_t i = 1; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        OpenedPicture next;
        ASSERT_TRUE(readAhead.Take(i, next));
        EXPECT_EQ(next.RealPath, paths[i]);
        EXPECT_FALSE(next.Pixels.isNull());
    }
    EXPECT_EQ(readAhead.HeldBytes(), 0);
}

TEST_F(ReadAheadTest, TheLineTakenNextIsReadWhateverTheBound) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) paths.push_back(RunLength("r" + std::to_string(i)));
    PictureReadAhead readAhead(paths, 0, kAnyPictureBytes);
    EXPECT_TRUE(HeldSettlesAt(readAhead, kPicture));
    // Passed over, line 1 lets its pixels go; line 3 is read when asked for.
    OpenedPicture picture;
    EXPECT_TRUE(readAhead.Take(0, picture));
    EXPECT_TRUE(readAhead.Take(3, picture));
    EXPECT_FALSE(picture.Pixels.isNull());
    EXPECT_TRUE(HeldSettlesAt(readAhead, 0));
}

TEST_F(ReadAheadTest, LinesOfOneFileShareOneCopyCountedOnce) {
    const std::string path = RunLength("same");
    PictureReadAhead readAhead({path, path, RunLength("other"), path}, kAnyPictureBytes, kAnyPictureBytes);
    EXPECT_TRUE(HeldSettlesAt(readAhead, 2 * kPicture));
    OpenedPicture first, second, other, fourth;
    ASSERT_TRUE(readAhead.Take(0, first));
    ASSERT_TRUE(readAhead.Take(1, second));
    // Still held for line 3.
    EXPECT_EQ(readAhead.HeldBytes(), 2 * kPicture);
    ASSERT_TRUE(readAhead.Take(2, other));
    ASSERT_TRUE(readAhead.Take(3, fourth));
    EXPECT_EQ(first.Pixels.constBits(), second.Pixels.constBits());
    EXPECT_EQ(first.Pixels.constBits(), fourth.Pixels.constBits());
    EXPECT_NE(first.Pixels.constBits(), other.Pixels.constBits());
    EXPECT_EQ(readAhead.HeldBytes(), 0);
}

TEST_F(ReadAheadTest, PicturesLargerThanTheMostFailWithoutBeingDecoded) {
    // 32768 x 32768 claimed by 1 MiB of codes: 1 GiB of indexes.
    const std::string huge = folder.Path() + "/huge.bmp";
    WriteBytes(huge, RunLengthClaim(32768, 32768, (size_t(1) << 20) + 64));
    PictureInfo info;
    ASSERT_TRUE(ReadPictureInfo(huge, info));  // a picture, only too large
    const std::string plain = folder.Path() + "/plain.bmp";
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(ToUtf8(plain)), "BMP"));
    const std::string small = RunLength("small");
    const int64_t most = kPicture;  // a 24-bit picture of that size takes about three times as much
    PictureReadAhead readAhead({huge, plain, small}, kAnyPictureBytes, most);
    OpenedPicture picture;
    EXPECT_FALSE(readAhead.Take(0, picture));
    EXPECT_FALSE(readAhead.Take(1, picture));
    EXPECT_TRUE(readAhead.Take(2, picture));
    EXPECT_FALSE(ReadWholePicture(plain, most, picture));
    EXPECT_TRUE(ReadWholePicture(plain, 3 * most, picture));
}

TEST_F(ReadAheadTest, EndingWhileReadingsWaitForRoomLeavesNothingBehind) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) paths.push_back(RunLength("r" + std::to_string(i)));
    for (int round = 0; round < 5; ++round) {
        PictureReadAhead readAhead(paths, kPicture, kAnyPictureBytes);
        OpenedPicture picture;
        if (round % 2) {
            EXPECT_TRUE(readAhead.Take(0, picture));
        }
    }
}

}  // namespace
