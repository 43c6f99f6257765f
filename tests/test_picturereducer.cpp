// Area-averaged halving: each output pixel the rounded mean of the source
// pixels it covers, whatever format the picture was read in, and the levels
// down to 1 x 1.
#include "picture/picturereducer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A picture of width x height from its pixels, row by row, in format
// (palette pictures get one colour per pixel value, in order).
QImage Picture(int width, int height, const std::vector<QRgb>& pixels, QImage::Format format) {
    QImage rgb(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb.setPixel(x, y, pixels[size_t(y * width + x)]);
    // Palette pictures skip this conversion and are built by hand below, so that the indexes
    // follow the order in which colours first appear rather than a palette Qt would choose.
    if (format != QImage::Format_Indexed8) return rgb.convertToFormat(format);
    QImage indexed(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With alpha forced to 255, values that differ only in alpha share one palette entry.
            const QRgb colour = pixels[size_t(y * width + x)] | 0xff000000;
            qsizetype at = colours.indexOf(colour);
            // A new colour takes the size before the append as its index, so the third distinct
            // colour gets index 2. An 8-bit index leaves room for 256 distinct colours at the
            // most.
            if (at < 0) at = colours.size(), colours.append(colour);
            // The table has to grow first: Qt refuses setColor and setPixel for an index beyond
            // the colour count.
            indexed.setColorCount(int(colours.size()));
            indexed.setColor(int(at), colour);
            indexed.setPixel(x, y, uint(at));
        }
    // Opaque colours for every index, as palette pictures are read.
    while (colours.size() < 256) colours.append(qRgb(0, 0, 0));
    indexed.setColorTable(colours);
    return indexed;
}

// Reads through pixel(), which resolves palette indexes to colours, and sets alpha to 255 so that
// the values compare equal to those made with qRgb.
std::vector<QRgb> Pixels(const QImage& picture) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) pixels.push_back(picture.pixel(x, y) | 0xff000000);
    return pixels;
}

QRgb Grey(int v) { return qRgb(v, v, v); }

struct HalvingCase {
    const char* What;
    int Width, Height;
    std::vector<QRgb> Source;
    int OutWidth, OutHeight;
    std::vector<QRgb> Expected;
};

// Output sizes are halves rounded up, so an odd edge leaves blocks of two pixels or one. In the
// 3x2 case the first block gives (0 + 4 + 8 + 12) / 4 = 6 and the last column (9 + 100) / 2 =
// 54.5, rounded to 55.
const HalvingCase kHalvings[] = {
    {"2x2 to one mean per channel", 2, 2, {qRgb(10, 0, 255), qRgb(20, 100, 255), qRgb(30, 0, 0), qRgb(40, 100, 0)},
     1, 1, {qRgb(25, 50, 128)}},
    {"a quarter rounds down", 2, 2, {Grey(0), Grey(0), Grey(0), Grey(1)}, 1, 1, {Grey(0)}},
    {"three quarters round up", 2, 2, {Grey(0), Grey(1), Grey(1), Grey(1)}, 1, 1, {Grey(1)}},
    {"a half rounds up", 2, 2, {Grey(0), Grey(0), Grey(1), Grey(1)}, 1, 1, {Grey(1)}},
    {"odd width: last column from two pixels", 3, 2,
     {Grey(0), Grey(4), Grey(9), Grey(8), Grey(12), Grey(100)}, 2, 1, {Grey(6), Grey(55)}},
    {"odd height: last row from two pixels", 2, 3,
     {Grey(0), Grey(4), Grey(8), Grey(12), Grey(7), Grey(8)}, 1, 2, {Grey(6), Grey(8)}},
    {"3x3: the corner pixel alone", 3, 3,
     {Grey(1), Grey(2), Grey(3), Grey(4), Grey(5), Grey(6), Grey(7), Grey(8), Grey(200)}, 2, 2,
     {Grey(3), Grey(5), Grey(8), Grey(200)}},
    {"1x1 stays itself", 1, 1, {qRgb(1, 2, 3)}, 1, 1, {qRgb(1, 2, 3)}},
    {"a line 5 wide", 5, 1, {Grey(0), Grey(255), Grey(255), Grey(255), Grey(17)}, 3, 1,
     {Grey(128), Grey(255), Grey(17)}},
};

TEST(PictureReducer, HalvesByTheMeanOfTheCoveredPixelsInEveryReadFormat) {
    for (const HalvingCase& c : kHalvings)
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888, QImage::Format_Indexed8}) {
            SCOPED_TRACE(std::string(c.What) + ", format " + std::to_string(int(format)));
            const QImage half = HalvePicture(Picture(c.Width, c.Height, c.Source, format));
            ASSERT_EQ(half.format(), QImage::Format_RGB32);
            // Format and size are asserted before the pixels are compared, so a mismatch in either
            // ends the whole test, while wrong pixels let the remaining cases run.
            ASSERT_EQ(half.size(), QSize(c.OutWidth, c.OutHeight));
            EXPECT_EQ(Pixels(half), c.Expected);
        }
}

TEST(PictureReducer, AlphaOfTheSourceIsIgnored) {
    // ARGB32 is not premultiplied, so the fully transparent pixel keeps its red of 100. The plain
    // mean is (100 + 200) / 2 = 150; weighting by alpha would give 200.
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(100, 0, 0, 0));
    source.setPixel(1, 0, qRgba(200, 0, 0, 255));
    EXPECT_EQ(HalvePicture(source).pixel(0, 0), qRgb(150, 0, 0));
}

TEST(PictureReducer, LevelsGoDownToOnePixelEachFromTheOneBefore) {
    struct Case {
        int Width, Height;
        std::vector<QSize> Sizes;
    };
    // The source itself is not among the levels, yet a 1 x 1 source still gives one level.
    const Case cases[] = {
        {5, 3, {{3, 2}, {2, 1}, {1, 1}}},
        {1, 7, {{1, 4}, {1, 2}, {1, 1}}},
        {8, 8, {{4, 4}, {2, 2}, {1, 1}}},
        {1, 1, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        std::vector<QRgb> pixels;
        // The largest case has 64 pixels, so 255 - i stays at 192 or more.
        for (int i = 0; i < c.Width * c.Height; ++i) pixels.push_back(qRgb(i * 37 % 256, i * 11 % 256, 255 - i));
        const QImage source = Picture(c.Width, c.Height, pixels, QImage::Format_RGB32);
        const std::vector<QImage> levels = ReducedLevels(source);
        // Must hold before the loop, which indexes Sizes by level number.
        ASSERT_EQ(levels.size(), c.Sizes.size());
        QImage above = source;
        for (size_t k = 0; k < levels.size(); ++k) {
            EXPECT_EQ(levels[k].size(), c.Sizes[k]);
            // Made from the level above, not from the source (rounding at each step).
            EXPECT_EQ(levels[k], HalvePicture(above));
            above = levels[k];
        }
    }
    // A null picture gives no levels at all, unlike the 1 x 1 one.
    EXPECT_TRUE(ReducedLevels(QImage()).empty());
}

}  // namespace
