// Run-length pictures decoded a band at a time, as the export reads those
// too large to keep whole: every band, in either direction and of any
// height, holds exactly the rows of the whole picture, and all the bands of
// a picture together read its codes about once, not once a band.
#include "picture/bmpdecoder.h"
#include "picture/bmplayout.h"
#include "bmpclaims.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file in memory that counts the bytes read from it.
class CountedBytes final : public BmpBytes {
public:
    explicit CountedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t ReadSome(void* to, size_t bytes, int64_t offset) const override {
        if (offset < 0 || size_t(offset) >= bytes_.size()) return 0;
        const size_t count = std::min(bytes, bytes_.size() - size_t(offset));
        std::memcpy(to, bytes_.data() + offset, count);
        read_ += int64_t(count);
        return int64_t(count);
    }
    int64_t Read() const { return read_; }
    size_t Size() const { return bytes_.size(); }
    BmpLayout Layout() const {
        BmpLayout layout;
        EXPECT_TRUE(ReadBmpLayout(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size(),
                                  int64_t(bytes_.size()), layout));
        return layout;
    }

private:
    std::string bytes_;
    mutable int64_t read_ = 0;
};

std::string Palette() {
    std::string palette;
    for (int i = 0; i < 16; ++i) palette += {char(i * 16), char(255 - i * 16), char(i * 7), '\0'};
    return palette;
}

// Rows of runs and stored pixels, a different pattern each row, with moves
// that skip rows (some across many rows, past the places noted) and lines
// ended early.
std::string Codes(int width, int height, bool four) {
    std::string codes;
    for (int y = 0; y < height; ++y) {
        if (y % 97 == 5) {
            codes += {'\0', '\2', char(3), char(70)};  // right 3, up 70 rows
            y += 70;
            if (y >= height) break;
        }
        if (y % 13 == 7) {
            codes += {'\0', '\0'};  // the line ends at once
            continue;
        }
        // Runs across most of the row, then a few stored pixels.
        int run = 0;
        for (int k = 0; run + 9 < width - 8; ++k) {
            const int length = 1 + (y + k) % 9;
            codes += {char(length), char(four ? (y * 0x35 + k) & 0xFF : (y + k) % 16)};
            run += length;
        }
        const int stored = std::min(width - run, 3 + y % 5);
        if (stored >= 3) {
            codes += {'\0', char(stored)};
            const int storedBytes = four ? (stored + 1) / 2 : stored;
            for (int i = 0; i < storedBytes; ++i) codes += char(four ? (i * 0x21 + y) & 0xFF : (i + y) % 16);
            if (storedBytes % 2) codes += '\0';
        }
        codes += {'\0', '\0'};
    }
    return codes + std::string{'\0', '\1'};
}

std::string RunLengthFile(int width, int height, bool four) {
    std::string file = Rle8File(width, height, Palette(), Codes(width, height, four));
    if (four) file[28] = 4, file[30] = 2;  // 4 bits a pixel, RLE4
    return file;
}

TEST(RunLengthRows, BandsHoldTheWholePicturesRowsAndReadTheCodesAboutOnce) {
    struct Case {
        const char* Name;
        bool Four;
        int Height;
        int BandRows;
        bool Downwards;  // from the top, as a PNG is written
    };
    const Case cases[] = {
        {"Rle8DownInOneRowBands", false, 700, 1, true},
        {"Rle8UpInOneRowBands", false, 700, 1, false},
        {"Rle8DownInOddBands", false, 1000, 37, true},
        {"Rle4DownInOddBands", true, 1000, 37, true},
        {"Rle4UpInBandsOfThePlaceSpacing", true, 640, int(RunLengthRows::kPlaceRows), false},
        {"OneBandForAll", false, 300, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int width = 200;
        CountedBytes whole(RunLengthFile(width, c.Height, c.Four));
        const BmpLayout layout = whole.Layout();
        QImage expected;
        ASSERT_TRUE(DecodeBmp(whole, layout, expected));

        CountedBytes file(RunLengthFile(width, c.Height, c.Four));
        RunLengthRows rows(layout);
        const int bands = (c.Height + c.BandRows - 1) / c.BandRows;
        for (int b = 0; b < bands; ++b) {
            const int first = (c.Downwards ? b : bands - 1 - b) * c.BandRows;
            const int count = std::min(c.BandRows, c.Height - first);
            QImage band;
            ASSERT_TRUE(rows.Decode(file, first, count, band));
            ASSERT_EQ(band.size(), QSize(width, count));
            EXPECT_EQ(band.colorTable(), expected.colorTable());
            for (int y = 0; y < count; ++y)
                ASSERT_EQ(std::memcmp(band.constScanLine(y), expected.constScanLine(first + y), size_t(width)), 0)
                    << "row " << first + y;
        }
        // Each band may read the codes from a noted place below it; reading
        // them from the start for every band would read them about bands / 2
        // times over.
        const int64_t rowBytes = int64_t(file.Size()) / c.Height;
        const int64_t most = 2 * int64_t(file.Size()) + bands * (rowBytes * (RunLengthRows::kPlaceRows + 2) + 1024);
        EXPECT_LT(file.Read(), most);
    }
}

TEST(RunLengthRows, RowsOutsideThePictureAreRefused) {
    CountedBytes file(RunLengthFile(5, 10, false));
    RunLengthRows rows(file.Layout());
    QImage band;
    EXPECT_FALSE(rows.Decode(file, -1, 2, band));
    EXPECT_FALSE(rows.Decode(file, 9, 2, band));
    EXPECT_FALSE(rows.Decode(file, 0, 0, band));
    EXPECT_TRUE(band.isNull());
    EXPECT_TRUE(rows.Decode(file, 9, 1, band));
}

}  // namespace
