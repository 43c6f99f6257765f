// Scanned pages read as people have them: every format and kind, any region
// pixel for pixel against the whole picture, the overview, and every file
// that cannot be read told why.

#include "picture/scanpage.h"
#include "platform/text1251.h"
#include "scanfixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <zlib.h>

using namespace scanfixtures;

namespace {

// Writes pages of several formats into a temporary directory, opens them with ScanPage and
// compares the result with a reference picture. The writer of a Kind both makes the file and
// returns the picture that reading it must give, so the region and overview tests run unchanged
// over the whole list. Single tests then cover white margins, averaging, stopping and reduced JPEG
// decoding. A second table pairs damaged, oversized or foreign files with the problem expected,
// whether opening or reading reports it; helpers build by hand the headers that claim sizes
// without holding the pixels.
struct Kind {
    const char* Label;
    ScanFormat Format;
    // Writes the file; the picture reading it must give.
    std::function<QImage(const std::string& path)> Write;
};

QImage AsRgb(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB888); }

// The JPEG reference: Qt's reader decodes the whole file through the same
// library with the same settings.
QImage WholeJpeg(const std::string& path) { return AsRgb(QImage(QString::fromStdString(path), "JPEG")); }

// Built on the first call and shared afterwards. A new kind added here is run through each
// ScanKinds test.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"bmp 24-bit", ScanFormat::Bmp,
         [](const std::string& path) {
             // The width of 67 makes row padding matter: 67 × 3 = 201 bytes of pixels are stored
             // as 204, since BMP rows fill up to a multiple of 4.
             const QImage p = Pattern(67, 45);
             p.save(QString::fromStdString(path), "BMP");
             return p;
         }},
        {"bmp 8-bit palette", ScanFormat::Bmp,
         [](const std::string& path) {
             const QImage p = Indexed(67, 45);
             p.save(QString::fromStdString(path), "BMP");
             // The file holds palette indexes, but the page must give colours, so the reference is
             // converted.
             return AsRgb(p);
         }},
        {"bmp run lengths", ScanFormat::Bmp,
         [](const std::string& path) {
             const QImage p = Indexed(67, 45);
             WriteRle8(p, path);
             return AsRgb(p);
         }},
        {"png rgb", ScanFormat::Png,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             p.save(QString::fromStdString(path), "PNG");
             return p;
         }},
        {"png palette", ScanFormat::Png,
         [](const std::string& path) {
             const QImage p = Indexed(67, 45);
             p.save(QString::fromStdString(path), "PNG");
             return AsRgb(p);
         }},
        {"png grey", ScanFormat::Png,
         [](const std::string& path) {
             const QImage p = Grey(67, 45);
             p.save(QString::fromStdString(path), "PNG");
             return AsRgb(p);
         }},
        {"png 16-bit", ScanFormat::Png,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             // Widening keeps the 8-bit picture as a valid reference: a sample of 200 becomes 200
             // × 257 = 51400 and comes back as 200.
             p.convertToFormat(QImage::Format_RGBX64).save(QString::fromStdString(path), "PNG");
             // The bit depth follows the 8-byte signature, 8 bytes of chunk length and type, and 8
             // bytes of width and height: offset 24. This proves that Qt did write 16-bit samples.
             EXPECT_EQ(Bytes(path)[24], 16) << "16 bits a sample";
             return p;
         }},
        {"png interlaced", ScanFormat::Png,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             WriteInterlacedPng(p, path);
             return p;
         }},
        {"jpeg baseline", ScanFormat::Jpeg,
         [](const std::string& path) {
             // JPEG loses detail, so the reference is the file decoded again, not the photo
             // itself. Neither side is a multiple of 8 or 16 (131 = 8 × 16 + 3, 77 = 4 × 16 + 13),
             // so the last blocks are only partly picture.
             WriteJpeg(Photo(131, 77), JpegKind::Baseline, path);
             return WholeJpeg(path);
         }},
        {"jpeg progressive", ScanFormat::Jpeg,
         [](const std::string& path) {
             WriteJpeg(Photo(131, 77), JpegKind::Progressive, path);
             return WholeJpeg(path);
         }},
        {"jpeg grey", ScanFormat::Jpeg,
         [](const std::string& path) {
             WriteJpeg(Photo(131, 77), JpegKind::Grey, path);
             return WholeJpeg(path);
         }},
        {"jpeg cmyk", ScanFormat::Jpeg,
         [](const std::string& path) {
             WriteJpeg(Photo(131, 77), JpegKind::Cmyk, path);
             return WholeJpeg(path);
         }},
        {"tiff a strip a row", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             WriteTiff(p, {false, 1, 0, COMPRESSION_NONE}, path);
             return p;
         }},
        {"tiff lzw strips", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             // 45 rows in strips of 8 leave a short last strip of 5 rows.
             WriteTiff(p, {false, 8, 0, COMPRESSION_LZW}, path);
             return p;
         }},
        {"tiff deflate tiles", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             // Tiles of 16 make 5 columns and 3 rows of them; the last column shows 3 pixels (67 -
             // 64) and the last row 13 (45 - 32), so the rest of those tiles must be left out.
             WriteTiff(p, {true, 0, 16, COMPRESSION_ADOBE_DEFLATE}, path);
             return p;
         }},
        {"tiff uncompressed tiles", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Pattern(67, 45);
             WriteTiff(p, {true, 0, 16, COMPRESSION_NONE}, path);
             return p;
         }},
        {"tiff palette", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Indexed(67, 45);
             WriteTiff(p, {false, 5, 0, COMPRESSION_PACKBITS}, path);
             return AsRgb(p);
         }},
        {"tiff grey 16-bit", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Grey(67, 45);
             WriteTiff(p, {false, 7, 0, COMPRESSION_NONE}, path, true);
             return AsRgb(p);
         }},
        {"tiff grey and alpha", ScanFormat::Tiff,
         [](const std::string& path) {
             const QImage p = Grey(67, 45);
             WriteGreyAlphaTiff(p, 6, path);
             return AsRgb(p);
         }},
    };
    return kinds;
}

class ScanKinds : public testing::TestWithParam<Kind> {};

// Gives an empty text when the pictures agree, so that comparing with "" prints the first
// difference on failure. Points in got count from the corner of part, those in expected from the
// page: for a part at (5, 3), got (0, 0) is held against page (5, 3). The part must lie inside
// both pictures; sizes are not compared here.
std::string Described(const QImage& got, const QImage& expected, const QRect& part) {
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(part.x() + x, part.y() + y))
                return "first difference at page (" + std::to_string(part.x() + x) + ", " + std::to_string(part.y() + y) +
                       ")";
    return {};
}

TEST_P(ScanKinds, EveryRegionIsTheWholePicturesPixels) {
    QTemporaryDir dir;
    // No extension, so the name gives no hint of the format.
    const std::string path = dir.filePath("page").toStdString();
    const QImage whole = GetParam().Write(path);
    ASSERT_FALSE(whole.isNull());

    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page) << ScanProblemText(problem);
    EXPECT_EQ(page->Format(), GetParam().Format);
    EXPECT_EQ(page->Size(), whole.size());

    const int w = whole.width(), h = whole.height();
    // Down the page, then back up (a sequential reader starts again), then
    // columns only, edges, single pixels and the whole.
    const QRect parts[] = {
        {5, 3, 20, 10}, {5, 13, 20, 10}, {30, 30, w - 30, h - 30}, {0, 0, w, 1},  {17, 9, 1, 1},
        {w - 1, h - 1, 1, 1}, {9, 0, 11, h}, {0, 20, w, 7}, {40, 2, 25, 40}, {0, 0, w, h},
    };
    // One open page serves the parts in turn, so the place a reader has reached carries over and
    // the order matters: the second part starts at row 13, where the first ended, and the fourth
    // goes back to row 0. The parts must fit the smallest page, 67 × 45; the one at (40, 2), for
    // instance, ends at column 65 and row 42.
    for (const QRect& part : parts) {
        QImage got;
        ASSERT_EQ(page->Region(part, got), ScanProblem::None) << part.x() << "," << part.y();
        ASSERT_EQ(got.size(), part.size());
        EXPECT_EQ(Described(got, whole, part), "") << "region " << part.x() << "," << part.y() << " " << part.width()
                                                   << "x" << part.height();
    }
}

TEST_P(ScanKinds, AnOverviewAsLargeAsThePageIsThePage) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("page").toStdString();
    const QImage whole = GetParam().Write(path);
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page);
    QImage overview;
    // The box is larger than any page in the list, and the page must not be enlarged to fill it.
    ASSERT_EQ(page->Overview(QSize(1000, 1000), overview), ScanProblem::None);
    EXPECT_EQ(Described(overview, whole, whole.rect()), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanKinds, testing::ValuesIn(Kinds()), [](const auto& info) {
    std::string name = info.param.Label;
    // GoogleTest takes only letters, digits and underscores in these names: "bmp 24-bit" becomes
    // bmp_24_bit. The cast is needed because isalnum is undefined for negative values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(ScanPage, RegionsBeyondThePageAreWhite) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.png").toStdString();
    const QImage whole = Pattern(20, 10);
    whole.save(QString::fromStdString(path));
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page);
    QImage got;
    // Columns -3 to 6 and rows 5 to 14 of a 20 × 10 page: the first 3 columns lie left of it and
    // the last 5 rows below it. So got (3, 0) is page (0, 5), and got (9, 4) is page (6, 9).
    ASSERT_EQ(page->Region(QRect(-3, 5, 10, 10), got), ScanProblem::None);
    EXPECT_EQ(got.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(2, 4), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(3, 0), whole.pixel(0, 5));
    EXPECT_EQ(got.pixel(9, 4), whole.pixel(6, 9));
    EXPECT_EQ(got.pixel(5, 5), qRgb(255, 255, 255));  // below the page
}

// Each overview pixel is the mean of the page pixels it covers.
TEST(ScanPage, TheOverviewAveragesWhatEachPixelCovers) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.bmp").toStdString();
    const QImage whole = Pattern(64, 40);
    whole.save(QString::fromStdString(path), "BMP");
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page);
    QImage overview;
    std::vector<int64_t> told;
    // Width is the tighter limit: 64 to 32 halves the page, so 40 rows become 20 and the box's
    // height of 100 goes unused.
    ASSERT_EQ(page->Overview(QSize(32, 100), overview,
                             [&](int64_t done, int64_t total) {
                                 told.push_back(done);
                                 // Returning false stops the reading, so a total other than the
                                 // page's 40 rows would leave no overview and fail the size check
                                 // below.
                                 return total == 40;
                             }),
              ScanProblem::None);
    ASSERT_EQ(overview.size(), QSize(32, 20));  // fitted, the shape kept
    EXPECT_EQ(told.back(), 40);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x) {
            // An overview pixel covers 2 × 2 page pixels: a and b are the two rows, and 6 × x
            // skips x pairs of 3-byte pixels. Adding 2 before dividing by 4 rounds to nearest, so
            // 10, 10, 11, 11 gives 44 / 4 = 11.
            const uchar* a = whole.constScanLine(2 * y) + 6 * x;
            const uchar* b = whole.constScanLine(2 * y + 1) + 6 * x;
            const uchar* got = overview.constScanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(got[c], (a[c] + a[c + 3] + b[c] + b[c + 3] + 2) / 4) << x << "," << y << " channel " << c;
        }

    // Stopped: nothing, and no problem.
    ASSERT_EQ(page->Overview(QSize(32, 20), overview, [](int64_t, int64_t) { return false; }), ScanProblem::None);
    // The overview held a picture before the stopped call, so this shows that the call cleared it.
    // As stopping also returns None, a caller has to look at the picture to tell the two apart.
    EXPECT_TRUE(overview.isNull());
}

// A JPEG's overview is decoded reduced by the library itself: close to the
// page reduced from full size, and fitted to the box.
TEST(ScanPage, AJpegOverviewIsDecodedReduced) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.jpg").toStdString();
    // 1600 / 200 = 8, a reduction the JPEG library can make while decoding; 1200 / 8 gives the 150
    // rows expected.
    WriteJpeg(Photo(1600, 1200), JpegKind::Baseline, path);
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page);
    QImage overview;
    ASSERT_EQ(page->Overview(QSize(200, 200), overview), ScanProblem::None);
    ASSERT_EQ(overview.size(), QSize(200, 150));
    const QImage reference = WholeJpeg(path).scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sums the absolute difference over 150 rows of 200 × 3 samples. The two ways of reducing
    // round differently, so the mean may reach nearly 6 levels out of 255, where exact equality
    // would fail.
    int64_t difference = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 600; ++x) difference += std::abs(overview.constScanLine(y)[x] - reference.constScanLine(y)[x]);
    EXPECT_LT(double(difference) / (150 * 600), 6.0);
}

// ---- What cannot be read, and why.

struct Refusal {
    const char* Label;
    // May also write nothing, which is how the missing file is made.
    std::function<void(const std::string& path)> Write;
    ScanProblem Expected;  // at opening or, for damage found later, at reading
};

// Lays out a chunk as length, type, data and checksum. The length counts the data alone, while the
// checksum covers type and data; type must have four characters.
std::string PngChunk(const char* type, const std::string& data) {
    std::string chunk;
    auto put32 = [&](uint32_t v) {
        // PNG numbers put the high byte first: a length of 13 is written 0, 0, 0, 13.
        for (int k = 3; k >= 0; --k) chunk += char(v >> (8 * k));
    };
    put32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return chunk;
}

// The checksums are right and there is no pixel chunk, so a refusal comes from the claimed size or
// the absent pixels, not from a broken header.
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string ihdr;
    for (uint32_t v : {width, height})
        for (int k = 3; k >= 0; --k) ihdr += char(v >> (8 * k));
    // 8 bits a sample, colour type 2 (RGB), then default compression and filter and no
    // interlacing; with the two sizes this makes the 13 bytes of an IHDR.
    ihdr += {8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IEND", "");
}

// A file header of 14 bytes and an info header of 40, then 64 filler bytes whatever size is
// claimed. At 70000 × 70000 the pixels would take 14.7 billion bytes, so the refusal as too large
// has to come before the shortage of data is noticed.
std::string BmpClaiming(int32_t width, int32_t height, uint32_t compression = 0) {
    std::string bytes(14 + 40, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        // Low byte first, the reverse of the PNG helpers.
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    // The pixels start right after both headers: 14 + 40 = 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bytes[26] = 1, bytes[28] = 24;
    put32(30, compression);
    return bytes + std::string(64, '\x7f');
}

// A TIFF of one deflated strip of 20,000 × 20,000 grey pixels: libtiff would
// hold the strip whole.
std::string TiffOfOneHugeStrip() {
    // The length is given because the text holds zero bytes, which would otherwise end it. The
    // last four bytes place the directory at offset 8, directly after this header.
    std::string bytes("II*\0\x08\0\0\0", 8);
    struct Entry {
        uint16_t Tag, Type;
        uint32_t Count, Value;
    };
    // Tags must rise in a TIFF directory. Tag 278 puts all 20,000 rows in one strip, which unpacks
    // to 400 million bytes, though 273 and 279 give it only 16 bytes at offset 200.
    const Entry entries[] = {
        {256, 4, 1, 20000}, {257, 4, 1, 20000}, {258, 3, 1, 8},     {259, 3, 1, 8},
        {262, 3, 1, 1},     {273, 4, 1, 200},   {277, 3, 1, 1},     {278, 4, 1, 20000},
        {279, 4, 1, 16},
    };
    auto put = [&](uint64_t v, int size) {
        for (int k = 0; k < size; ++k) bytes += char(v >> (8 * k));
    };
    // A 2-byte count, 9 entries of 12 bytes and the 4-byte link end the directory at 8 + 2 + 108 +
    // 4 = 122, clear of the strip at 200.
    put(std::size(entries), 2);
    for (const Entry& e : entries) {
        put(e.Tag, 2), put(e.Type, 2), put(e.Count, 4);
        put(e.Value, 4);  // shorts sit in the low bytes, little-endian
    }
    // A zero link means that no further directory follows.
    put(0, 4);
    // Fills up to the end of the strip, 200 + 16 = 216, so its bytes are present and its size is
    // what must be refused.
    bytes.resize(216, '\0');
    return bytes;
}

// Keeps the first six tenths, 60 bytes of 100, so the opening bytes still name the format.
std::string Truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() * 6 / 10); }

template <typename Write>
std::function<void(const std::string&)> CutShort(Write write) {
    // Captured by value, since the returned function outlives this call inside the table. The
    // whole file is written first, then replaced at the same path by its front part.
    return [write](const std::string& path) {
        write(path);
        Put(path, Truncated(Bytes(path)));
    };
}

// Takes a real 64 × 64 progressive file and changes only the size it claims. It writes to path on
// the way; the caller has to write the returned bytes over that.
std::string ProgressiveClaiming(int width, int height, const std::string& path) {
    WriteJpeg(Photo(64, 64), JpegKind::Progressive, path);
    std::string bytes = Bytes(path);
    // Marker FF C2 opens a progressive frame header, so the file must be of that kind for it to be
    // found. After the marker come 2 bytes of length and 1 of precision, which puts the height at
    // +5 and the width at +7, high byte first: 30000 is 75 30 in hex.
    const size_t sof = bytes.find("\xff\xc2");
    bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height);
    bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width);
    return bytes;
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AreToldWhy) {
    QTemporaryDir dir;
    // The name ends in .bmp whatever the file holds, so the outcome has to rest on the content.
    const std::string path = dir.filePath("page.bmp").toStdString();
    GetParam().Write(path);
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    if (page) {
        // Damage found by reading, not by the header.
        QImage overview;
        // Replaces the result of opening, so one expected value serves both stages. Asking for the
        // page's full size leaves no room for a reduced reading.
        problem = page->Overview(page->Size(), overview);
        EXPECT_TRUE(overview.isNull());
    }
    EXPECT_EQ(problem, GetParam().Expected) << ScanProblemText(problem);
}

// Damaged is for files that begin as a known format but break off or claim no area, and for an
// empty file; Unsupported is for other content, and for a BMP whose compression value of 4 means a
// JPEG inside. TooLarge is judged by the claimed size, as those files hold hardly any pixel data.
const Refusal kRefusals[] = {
    {"no file", [](const std::string&) {}, ScanProblem::NoFile},
    {"empty file", [](const std::string& path) { Put(path, ""); }, ScanProblem::Damaged},
    {"text", [](const std::string& path) { Put(path, "not a picture at all\n"); }, ScanProblem::Unsupported},
    {"gif", [](const std::string& path) { Put(path, "GIF89a\x01\0\x01\0\0\0\0;"); }, ScanProblem::Unsupported},
    {"bmp truncated", CutShort([](const std::string& p) { Pattern(60, 40).save(QString::fromStdString(p), "BMP"); }),
     ScanProblem::Damaged},
    {"bmp 0 x 0", [](const std::string& path) { Put(path, BmpClaiming(0, 0)); }, ScanProblem::Damaged},
    {"bmp too large", [](const std::string& path) { Put(path, BmpClaiming(70000, 70000)); }, ScanProblem::TooLarge},
    {"bmp holding a jpeg", [](const std::string& path) { Put(path, BmpClaiming(10, 10, 4)); },
     ScanProblem::Unsupported},
    {"png truncated", CutShort([](const std::string& p) { Pattern(60, 40).save(QString::fromStdString(p), "PNG"); }),
     ScanProblem::Damaged},
    {"png interlaced truncated", CutShort([](const std::string& p) { WriteInterlacedPng(Pattern(60, 40), p); }),
     ScanProblem::Damaged},
    {"png 0 x 0", [](const std::string& path) { Put(path, PngClaiming(0, 0)); }, ScanProblem::Damaged},
    {"png too large", [](const std::string& path) { Put(path, PngClaiming(3000000, 10)); }, ScanProblem::TooLarge},
    {"png with no pixels", [](const std::string& path) { Put(path, PngClaiming(10, 10)); }, ScanProblem::Damaged},
    {"jpeg truncated", CutShort([](const std::string& p) { WriteJpeg(Photo(80, 60), JpegKind::Baseline, p); }),
     ScanProblem::Damaged},
    {"jpeg progressive truncated",
     CutShort([](const std::string& p) { WriteJpeg(Photo(80, 60), JpegKind::Progressive, p); }),
     ScanProblem::Damaged},
    {"jpeg header only", [](const std::string& path) { Put(path, "\xff\xd8\xff\xe0"); }, ScanProblem::Damaged},
    {"jpeg progressive too large to hold",
     [](const std::string& path) { Put(path, ProgressiveClaiming(30000, 30000, path)); }, ScanProblem::TooLarge},
    {"tiff truncated",
     CutShort([](const std::string& p) { WriteTiff(Pattern(60, 40), {false, 4, 0, COMPRESSION_LZW}, p); }),
     ScanProblem::Damaged},
    {"tiff header only", [](const std::string& path) { Put(path, std::string("II*\0\x08\0\0\0", 8)); },
     ScanProblem::Damaged},
    {"tiff of one strip too large", [](const std::string& path) { Put(path, TiffOfOneHugeStrip()); },
     ScanProblem::TooLarge},
};

INSTANTIATE_TEST_SUITE_P(Files, Refusals, testing::ValuesIn(kRefusals), [](const auto& info) {
    // Labels must still differ once punctuation and spaces have become underscores, since
    // GoogleTest rejects duplicate names.
    std::string name = info.param.Label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The content says the format, not the name: a PNG saved as .bmp is read.
TEST(ScanPage, TheContentNotTheNameSaysTheFormat) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.bmp").toStdString();
    // The format given outright overrides the extension, so Qt writes a PNG under a .bmp name.
    Pattern(30, 20).save(QString::fromStdString(path), "PNG");
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(FromUtf8(path), problem);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Format(), ScanFormat::Png);
    EXPECT_EQ(page->Size(), QSize(30, 20));
}

}  // namespace
