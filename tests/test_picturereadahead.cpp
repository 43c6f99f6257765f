// The opening's read-ahead: pictures handed over in file order, decoded
// pixels held within their bound until taken (a message box holding the
// opening up cannot let them pile up), lines of one file sharing one copy,
// and pictures too large to show failing without being decoded.
#include "picture/picturefile.h"
#include "picture/picturereadahead.h"
#include "bmpclaims.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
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

// Lines of a long map naming a few files again and again among files named
// once: each line gets what its own file gave, a missing file's lines fail
// and none of them takes another file's outcome.
TEST_F(ReadAheadTest, RepeatedFilesAmongManyEachLineGetsItsOwnFile) {
    const std::string coded = RunLength("coded");
    std::vector<std::string> paths;
    std::vector<bool> present;
    constexpr size_t kLines = 900;
    for (size_t i = 0; i < kLines; ++i) {
        // Every third line names one of 13 files again (two of them missing),
        // the others a file of their own.
        const bool repeated = i % 3 == 0;
        const size_t file = repeated ? (i * 7) % 13 : i;
        const std::string path = folder.Path() + (repeated ? "/again" : "/once") + std::to_string(file) + ".bmp";
        const bool gone = repeated ? file == 4 || file == 11 : i % 50 == 1;
        if (!gone && (!repeated || std::find(paths.begin(), paths.end(), path) == paths.end()))
            EXPECT_EQ(link(ToUtf8(coded).c_str(), ToUtf8(path).c_str()), 0) << path;
        paths.push_back(path);
        present.push_back(!gone);
    }
    PictureReadAhead readAhead(paths, kAnyPictureBytes, kAnyPictureBytes);
    for (size_t i = 0; i < kLines; ++i) {
        SCOPED_TRACE(i);
        OpenedPicture picture;
        ASSERT_EQ(readAhead.Take(i, picture), present[i]);
        if (present[i]) EXPECT_EQ(picture.RealPath, paths[i]);
    }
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

// Many lines go to one reader at a time; each is still handed over in file
// order with its own outcome, whether a missing picture lies at the start,
// the middle or the end of such a run, and however the lines are taken.
TEST_F(ReadAheadTest, LinesHandedOverInFileOrderWithMissingPicturesAnywhere) {
    const std::string plain = folder.Path() + "/plain.bmp";
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(ToUtf8(plain)), "BMP"));
    const std::string coded = RunLength("coded");
    for (const char* sub : {"/a", "/b"}) ASSERT_EQ(mkdir(ToUtf8(folder.Path() + sub).c_str(), 0755), 0);
    struct Case {
        const char* what;
        size_t lines;
        std::vector<size_t> missing;
        size_t skipEvery;  // 0: every line taken; n: every n-th line passed over
        bool folders;      // lines spread over sub-folders, one of them missing
    };
    const Case cases[] = {
        {"a few lines, the first missing", 5, {0}, 0, false},
        {"runs long and short", 700, {0, 1, 31, 32, 33, 64, 255, 256, 257, 400, 699}, 0, false},
        {"every other line missing", 130, {}, 0, false},
        {"lines passed over", 300, {3, 40, 41, 299}, 7, false},
        {"folders changing within a run", 100, {5, 50}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> paths;
        std::vector<bool> present;
        for (size_t i = 0; i < c.lines; ++i) {
            static const char* const kFolders[] = {"/a", "/b", "", "/a", "/none"};
            const char* const sub = c.folders ? kFolders[i % 5] : "";
            const bool gone = std::find(c.missing.begin(), c.missing.end(), i) != c.missing.end() ||
                              (c.missing.empty() && i % 2 == 1) || std::string(sub) == "/none";
            // Distinct names, so no line takes what an earlier one gave.
            const std::string path = folder.Path() + sub + "/p" + std::to_string(i) + ".bmp";
            std::remove(ToUtf8(path).c_str());
            if (!gone) EXPECT_EQ(link(ToUtf8(i % 3 == 0 ? coded : plain).c_str(), ToUtf8(path).c_str()), 0);
            paths.push_back(path);
            present.push_back(!gone);
        }
        PictureReadAhead readAhead(paths, kAnyPictureBytes, kAnyPictureBytes);
        for (size_t i = 0; i < c.lines; ++i) {
            if (c.skipEvery && i % c.skipEvery == c.skipEvery - 1) continue;
            SCOPED_TRACE(i);
            OpenedPicture picture;
            ASSERT_EQ(readAhead.Take(i, picture), present[i]);
            if (!present[i]) continue;
            EXPECT_EQ(picture.RealPath, paths[i]);
            EXPECT_EQ(QSize(picture.Width, picture.Height), QSize(kSide, kSide));
            // Run lengths are decoded ahead; plain pictures wait for their tile.
            EXPECT_EQ(picture.Pixels.isNull(), i % 3 != 0);
        }
    }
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
