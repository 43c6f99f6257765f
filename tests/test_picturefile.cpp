// Reading map pictures: every BMP kind, decoded pixel for pixel, the files
// that must be refused, and the header probe that must agree with the reader.
#include "windows/cutter/picturecutter.h"
#include "windows/cutter/cutterimage.h"
#include "picture/picturefile.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QImage>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---- A small BMP writer -------------------------------------------------

void Put16(std::string& to, size_t at, uint32_t value) {
    // BMP numbers are stored low byte first: 0x1234 becomes 0x34, 0x12. The shift binds tighter
    // than the mask, so the second byte is (value >> 8) & 0xFF. The string has to be long enough
    // already, since nothing here grows it.
    to[at] = char(value & 0xFF);
    to[at + 1] = char(value >> 8 & 0xFF);
}
// The low half goes first, so 54 is stored as 36 00 00 00 in hexadecimal. A negative number cast
// to uint32_t keeps its bit pattern and reads back as the same negative number.
void Put32(std::string& to, size_t at, uint32_t value) {
    Put16(to, at, value & 0xFFFF);
    Put16(to, at + 2, value >> 16);
}

// The defaults describe an uncompressed 24-bit picture with a 40-byte header, so a test names just
// what differs. Designated initialisers must follow the order of declaration; moving a field here
// breaks the lists below.
struct BmpFile {
    // Chooses the layout as well as the length: at 12, Write stores 16-bit sizes and 3-byte
    // palette entries, and leaves out compression, masks and the colour count.
    uint32_t infoSize = 40;
    int32_t width = 0;
    int32_t height = 0;  // as stored: negative for top-down rows
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Left at 0, Write fills in the palette's length when the palette is shorter than the bits
    // allow. Another value is stored as given.
    uint32_t coloursUsed = 0;
    // Red, green, blue (and alpha) masks: inside a header of 52 bytes or
    // more, after a 40-byte one. Written only when given.
    std::vector<uint32_t> masks;
    // The alpha of an entry is not stored.
    std::vector<QRgb> palette;
    std::string pixels;
};

// Computes the pixel offset first, then fills a zeroed string of that length at fixed offsets and
// appends the pixels. Whatever is not set, such as the rest of a 124-byte header, stays zero. The
// fields are not checked against each other, which lets the tests below write contradictory files.
std::string Write(const BmpFile& bmp) {
    const bool os2 = bmp.infoSize == 12;
    // Longer headers hold the masks within their own length, so extra room is counted for the
    // 40-byte one alone.
    const size_t masksAfter = bmp.infoSize == 40 ? bmp.masks.size() * 4 : 0;
    const size_t paletteBytes = bmp.palette.size() * (os2 ? 3 : 4);
    // 14 bytes of file header come first. A plain 24-bit file has its pixels at 14 + 40 = 54;
    // three masks after the header move them to 66.
    const size_t pixelOffset = 14 + bmp.infoSize + masksAfter + paletteBytes;
    std::string file(pixelOffset, '\0');
    file[0] = 'B', file[1] = 'M';
    Put32(file, 2, uint32_t(pixelOffset + bmp.pixels.size()));
    Put32(file, 10, uint32_t(pixelOffset));
    Put32(file, 14, bmp.infoSize);
    if (os2) {
        Put16(file, 18, uint32_t(bmp.width));
        Put16(file, 20, uint32_t(bmp.height));
        Put16(file, 22, 1);
        Put16(file, 24, bmp.bits);
    } else {
        // A top-down height of -3 goes in as 0xFFFFFFFD.
        Put32(file, 18, uint32_t(bmp.width));
        Put32(file, 22, uint32_t(bmp.height));
        Put16(file, 26, 1);
        Put16(file, 28, bmp.bits);
        Put32(file, 30, bmp.compression);
        Put32(file, 34, uint32_t(bmp.pixels.size()));
        // A palette shorter than the bits allow says how long it is.
        const bool shortPalette = bmp.bits <= 8 && bmp.palette.size() < (size_t(1) << bmp.bits);
        // Three colours at 8 bits are fewer than 256, so 3 is stored. A full palette of 16 colours
        // at 4 bits stores 0, and so does a 24-bit picture, for which shortPalette is false.
        Put32(file, 46, bmp.coloursUsed != 0 || !shortPalette ? bmp.coloursUsed : uint32_t(bmp.palette.size()));
        // Masks start at 54 = 14 + 40 in both layouts. For longer headers the loop stops at the
        // header's end: 52 bytes hold three masks (40 + 12 is no longer below 52), 56 bytes hold
        // four.
        for (size_t i = 0; i < bmp.masks.size() && (bmp.infoSize == 40 || 40 + 4 * i < bmp.infoSize); ++i)
            Put32(file, 54 + 4 * i, bmp.masks[i]);
    }
    size_t at = 14 + bmp.infoSize + masksAfter;
    // Entries are stored blue, green, red. In 4-byte entries the last byte is skipped and keeps
    // the zero from the initial fill.
    for (QRgb colour : bmp.palette) {
        file[at] = char(qBlue(colour)), file[at + 1] = char(qGreen(colour)), file[at + 2] = char(qRed(colour));
        at += os2 ? 3 : 4;
    }
    return file + bmp.pixels;
}

// Rows of raw pixel values (palette indexes or packed pixels), top row
// first, packed at bits a pixel and padded to 4 bytes, stored bottom-up
// unless topDown.
std::string PackRows(const std::vector<std::vector<uint32_t>>& rows, int bits, bool topDown = false) {
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        // With three rows stored bottom-up, r = 0 takes rows[2], the bottom one. The caller must
        // give a negative height together with topDown, as the flag changes nothing but the order
        // of rows here.
        const std::vector<uint32_t>& row = rows[topDown ? r : rows.size() - 1 - r];
        std::string packed;
        if (bits >= 8) {
            // The low byte goes first, so a value 0xRRGGBB comes out as blue, green, red, the
            // order of a 24-bit BMP pixel.
            for (uint32_t value : row)
                for (int b = 0; b < bits / 8; ++b) packed += char(value >> (8 * b) & 0xFF);
        } else {
            // Rounds up to whole bytes: ten 1-bit pixels need (10 + 7) / 8 = 2 bytes.
            packed.assign((row.size() * size_t(bits) + 7) / 8, '\0');
            for (size_t x = 0; x < row.size(); ++x) {
                const size_t bit = x * size_t(bits);
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 8 - 4
                // - 0 = 4 and x = 1 by 8 - 4 - 4 = 0, so indexes 6 and 15 share the byte 0x6F. A
                // value wider than bits would spill into its neighbour.
                packed[bit / 8] = char(uint8_t(packed[bit / 8]) | row[x] << (8 - bits - bit % 8));
            }
        }
        // Five 24-bit pixels are 15 bytes and are padded to 16; two bytes of 1-bit pixels are
        // padded to 4.
        packed.resize((packed.size() + 3) / 4 * 4, '\0');
        out += packed;
    }
    return out;
}

// Takes ints so that run-length codes can be written as plain numbers without a cast for each.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += char(b);
    return out;
}

using Picture = std::vector<std::vector<QRgb>>;  // top row first

// Palette indexes as the colours they stand for (black beyond the palette).
Picture Colours(const std::vector<std::vector<uint32_t>>& indexes, const std::vector<QRgb>& palette) {
    Picture out;
    for (const auto& row : indexes) {
        out.emplace_back();
        // The bound check mirrors what the reader must do with an index past a short palette:
        // index 200 with three colours gives black.
        for (uint32_t i : row) out.back().push_back(i < palette.size() ? palette[i] : qRgb(0, 0, 0));
    }
    return out;
}

// The channels of kSky and of kSand all differ from one another, so a reader that swaps two of
// them fails on these even where black and white would still match.
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255),
           kBlack = qRgb(0, 0, 0), kSky = qRgb(0x40, 0x80, 0xC0), kSand = qRgb(0xD2, 0xB4, 0x8C);

// A 5 x 3 picture: odd widths make every kind's rows need padding.
const Picture kColours = {
    {kRed, kGreen, kBlue, kWhite, kBlack},
    {kSky, kSand, kRed, kSky, kGreen},
    {kBlack, kWhite, kSand, kBlue, kRed},
};

// The colours as packed pixels of 24 or 32 bits (0x00RRGGBB: alpha 0).
std::vector<std::vector<uint32_t>> Packed(const Picture& picture, uint32_t (*pack)(QRgb) = nullptr) {
    std::vector<std::vector<uint32_t>> out;
    for (const auto& row : picture) {
        out.emplace_back();
        // qRgb sets the top byte to 0xFF. Masking it off stores alpha 0, which the reader has to
        // ignore. With a pack function the value is used as that function returns it.
        for (QRgb c : row) out.back().push_back(pack ? pack(c) : c & 0xFFFFFF);
    }
    return out;
}

// Red in the top byte, then green, blue, and alpha 0 in the lowest.
uint32_t PackRgba(QRgb c) { return uint32_t(qRed(c)) << 24 | qGreen(c) << 16 | qBlue(c) << 8; }

// 16-bit pixels: channel values given in the file's own bits.
uint32_t P555(int r, int g, int b) { return uint32_t(r << 10 | g << 5 | b); }
// Green has six bits here, so its full value is 63 while red and blue end at 31.
uint32_t P565(int r, int g, int b) { return uint32_t(r << 11 | g << 5 | b); }

// ---- Kinds the reader must show ---------------------------------------

struct Kind {
    const char* name;
    BmpFile bmp;
    Picture expected;
    // What ReadPictureInfo must report as Settled for this file. The run-length kinds below pass
    // false, the others keep true.
    bool settled = true;
};

// Each entry pairs a file description with the picture expected from it, top row first whatever
// the stored order. The names also serve as keys for KindNamed, so renaming one here means
// changing its callers.
std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    const auto add = [&](const char* name, BmpFile bmp, Picture expected, bool settled = true) {
        kinds.push_back({name, std::move(bmp), std::move(expected), settled});
    };

    add("24-bit, bottom-up", {.width = 5, .height = 3, .bits = 24, .pixels = PackRows(Packed(kColours), 24)},
        kColours);
    // The negative height and the topDown flag of PackRows belong together; with just one of them
    // the picture would come out upside down.
    add("24-bit, top-down",
        {.width = 5, .height = -3, .bits = 24, .pixels = PackRows(Packed(kColours), 24, true)}, kColours);
    // Width and height are 16-bit fields in this header, so the fields after them lie at other
    // offsets than in the 40-byte one.
    add("24-bit, OS/2 header",
        {.infoSize = 12, .width = 5, .height = 3, .bits = 24, .pixels = PackRows(Packed(kColours), 24)}, kColours);
    add("24-bit, 124-byte header",
        {.infoSize = 124, .width = 5, .height = 3, .bits = 24, .pixels = PackRows(Packed(kColours), 24)}, kColours);

    // The fourth byte of each pixel is 0. Taken as alpha it would make the whole picture
    // transparent, so the expected colours are the opaque ones.
    add("32-bit, alpha 0", {.width = 5, .height = 3, .bits = 32, .pixels = PackRows(Packed(kColours), 32)},
        kColours);
    add("32-bit, 124-byte header, bit fields, alpha 0",
        {.infoSize = 124, .width = 5, .height = 3, .bits = 32, .compression = 3,
         .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = PackRows(Packed(kColours), 32)},
        kColours);
    add("32-bit, 124-byte header, top-down",
        {.infoSize = 124, .width = 5, .height = -3, .bits = 32, .compression = 3,
         .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = PackRows(Packed(kColours), 32, true)},
        kColours);
    // Uncompressed rows use the standard layout whatever masks the header holds.
    add("32-bit, 108-byte header, masks ignored without bit fields",
        {.infoSize = 108, .width = 5, .height = 3, .bits = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0},
         .pixels = PackRows(Packed(kColours), 32)},
        kColours);
    // Four masks fit exactly into 56 bytes. PackRgba leaves 0 in the byte that the fourth mask
    // names, so here too the stored alpha must not reach the picture.
    add("32-bit, 56-byte header, alpha bit fields, red first",
        {.infoSize = 56, .width = 5, .height = 3, .bits = 32, .compression = 6,
         .masks = {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, .pixels = PackRows(Packed(kColours, PackRgba), 32)},
        kColours);
    // Red is in the top byte, unlike the standard layout, so a reader that skips the masks gets
    // wrong colours.
    add("32-bit, 40-byte header, masks after it",
        {.width = 5, .height = 3, .bits = 32, .compression = 3, .masks = {0xFF000000, 0xFF0000, 0xFF00},
         .pixels = PackRows(Packed(kColours, PackRgba), 32)},
        kColours);

    // 5-bit 16 and 6-bit 32 stand halfway up, as 132 and 130.
    const std::vector<std::vector<uint32_t>> pixels555 = {{P555(31, 0, 0), P555(0, 31, 0), P555(0, 0, 31)},
                                                          {P555(16, 16, 16), P555(31, 31, 31), P555(0, 0, 0)}};
    const std::vector<std::vector<uint32_t>> pixels565 = {{P565(31, 0, 0), P565(0, 63, 0), P565(0, 0, 31)},
                                                          {P565(16, 32, 16), P565(31, 63, 31), P565(0, 0, 0)}};
    // Scaled to 255, 16 of 31 is 131.6 and 32 of 63 is 129.5, rounded to 132 and 130. Merely
    // shifting the bits up would give 128, and full channels would end at 248 or 252, not at 255.
    const Picture colours16 = {{kRed, kGreen, kBlue}, {qRgb(132, 132, 132), kWhite, kBlack}};
    const Picture colours565 = {{kRed, kGreen, kBlue}, {qRgb(132, 130, 132), kWhite, kBlack}};
    add("16-bit 5-5-5", {.width = 3, .height = 2, .bits = 16, .pixels = PackRows(pixels555, 16)}, colours16);
    add("16-bit 5-6-5, bit fields after a 40-byte header",
        {.width = 3, .height = 2, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
         .pixels = PackRows(pixels565, 16)},
        colours565);
    add("16-bit 5-6-5, 52-byte header",
        {.infoSize = 52, .width = 3, .height = 2, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
         .pixels = PackRows(pixels565, 16)},
        colours565);
    add("16-bit 5-5-5, 56-byte header, alpha bit fields, top-down",
        {.infoSize = 56, .width = 3, .height = -2, .bits = 16, .compression = 6,
         .masks = {0x7C00, 0x03E0, 0x001F, 0x8000}, .pixels = PackRows(pixels555, 16, true)},
        colours16);

    const std::vector<QRgb> two = {kSky, kSand};
    // Ten pixels reach into a second byte and use its two highest bits, so the step across the
    // byte and the unused low bits are both covered.
    const std::vector<std::vector<uint32_t>> bits1 = {{0, 1, 1, 0, 1, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 0, 1, 1, 0, 0, 0}};
    add("1-bit palette", {.width = 10, .height = 2, .bits = 1, .palette = two, .pixels = PackRows(bits1, 1)},
        Colours(bits1, two));
    // Index 15 has a colour of its own, which shows that the highest index of a full palette is
    // read; 7 to 14 are filler.
    const std::vector<QRgb> sixteen = {kBlack, kRed, kGreen, kBlue, kWhite, kSky, kSand, kRed,
                                       kRed,   kRed, kRed,   kRed,  kRed,   kRed, kRed,  qRgb(1, 2, 3)};
    const std::vector<std::vector<uint32_t>> bits4 = {{1, 2, 3, 4, 5}, {6, 15, 0, 1, 2}};
    add("4-bit palette", {.width = 5, .height = 2, .bits = 4, .palette = sixteen, .pixels = PackRows(bits4, 4)},
        Colours(bits4, sixteen));
    add("4-bit palette, top-down",
        {.width = 5, .height = -2, .bits = 4, .palette = sixteen, .pixels = PackRows(bits4, 4, true)},
        Colours(bits4, sixteen));
    // A short palette: indexes past it show black.
    const std::vector<QRgb> three = {kRed, kSky, kSand};
    const std::vector<std::vector<uint32_t>> bits8 = {{0, 1, 2}, {2, 200, 1}};
    add("8-bit, 3 colours used",
        {.width = 3, .height = 2, .bits = 8, .coloursUsed = 3, .palette = three, .pixels = PackRows(bits8, 8)},
        Colours(bits8, three));
    // This header has no colour count, so the palette has to be complete: 256 entries of 3 bytes.
    // That makes index 200 a real entry here, blue instead of black.
    add("8-bit, OS/2 header, 3-byte palette entries",
        {.infoSize = 12, .width = 3, .height = 2, .bits = 8, .palette = std::vector<QRgb>(256, kBlue),
         .pixels = PackRows(bits8, 8)},
        Colours(bits8, std::vector<QRgb>(256, kBlue)));
    // All 16 entries are needed for the same reason: the header cannot say that there are fewer.
    std::vector<QRgb> os2Four(16, kWhite);
    os2Four[1] = kRed, os2Four[2] = kSky, os2Four[4] = kSand;
    const std::vector<std::vector<uint32_t>> bits4small = {{1, 2, 4}};
    add("4-bit, OS/2 header",
        {.infoSize = 12, .width = 3, .height = 1, .bits = 4, .palette = os2Four, .pixels = PackRows(bits4small, 4)},
        Colours(bits4small, os2Four));

    // Run lengths. Rows are coded from the bottom; pixels no code reaches
    // keep the first palette colour (here black).
    const std::vector<QRgb> runPalette = {kBlack, kRed, kGreen, kBlue, kWhite, kSky, kSand};
    // One-letter names let the expected rows below be read as small drawings of the picture.
    const QRgb _ = kBlack, R = kRed, G = kGreen, B = kBlue, W = kWhite, S = kSky, D = kSand;
    // After the line end and S S the position is x = 2 in the second row from the bottom. The
    // delta moves it to x = 4 one row higher, where the single D lands. The top row is never
    // reached and stays black.
    add("RLE8: runs, stored pixels, line end, delta, picture end",
        {.width = 6, .height = 4, .bits = 8, .compression = 1, .palette = runPalette,
         .pixels = Bytes({3, 1, 0, 3, 2, 3, 4, 0,  // bottom: R R R, then G B W stored (padded)
                          0, 0,                    // line end
                          2, 5, 0, 2, 2, 1,        // S S, then 2 right and 1 up
                          1, 6, 0, 1})},           // D, picture end
        {{_, _, _, _, _, _}, {_, _, _, _, D, _}, {S, S, _, _, _, _}, {R, R, R, G, B, W}}, false);
    // The byte 0x12 alternates its halves, high one first. After three stored pixels x is 3, the
    // delta leads to x = 4 in the top row, and the second D falls past the right edge of 5 pixels
    // and is dropped.
    add("RLE4: runs of two colours, odd stored pixels, delta",
        {.width = 5, .height = 3, .bits = 4, .compression = 2, .palette = runPalette,
         .pixels = Bytes({5, 0x12,                // R G R G R
                          0, 0,                   // line end
                          0, 3, 0x34, 0x50,       // B W S stored, padded to a word
                          0, 2, 1, 1,             // 1 right, 1 up
                          2, 0x66, 0, 1})},       // D D, picture end
        {{_, _, _, _, D}, {B, W, S, _, _}, {R, G, R, G, R}}, false);
    // Five stored pixels are followed by a filler byte to make their number even. A reader that
    // stops at the cut pixels without skipping the rest would take 4, 5 for a new run.
    add("RLE8: runs past the right edge are cut, codes past the top ignored, no picture end",
        {.width = 3, .height = 2, .bits = 8, .compression = 1, .palette = runPalette,
         .pixels = Bytes({9, 4,         // W W W, the rest cut off
                          0, 0, 0, 5, 1, 2, 3, 4, 5, 0,  // R G B (W S cut), padded
                          0, 0, 4, 6})},  // a row above the picture
        {{R, G, B}, {W, W, W}}, false);
    // Four stored pixels are announced and two are there. Unlike uncompressed rows, where one
    // missing byte refuses the file, this still loads and the rest keeps the first colour.
    add("RLE8: data stops inside stored pixels",
        {.width = 4, .height = 1, .bits = 8, .compression = 1, .palette = runPalette,
         .pixels = Bytes({0, 4, 1, 2})},
        {{R, G, _, _}}, false);
    return kinds;
}

std::string Utf8Path(const std::string& path1251) { return ToUtf8(path1251); }

// A refused file gives a null picture, as nothing is put into it beforehand.
QImage Load(const std::string& path, bool* ok = nullptr) {
    QImage picture;
    const bool loaded = LoadPictureFile(path, picture);
    if (ok) *ok = loaded;
    return picture;
}

void ExpectPixels(const QImage& picture, const Picture& expected) {
    // The assertion keeps the loops below from indexing past expected, but it leaves just this
    // function; the calling test goes on. The expected picture needs at least one row. Since
    // pixel() includes alpha and qRgb is opaque, the comparison also catches transparent pixels.
    ASSERT_EQ(picture.size(), QSize(int(expected[0].size()), int(expected.size())));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, y), expected[size_t(y)][size_t(x)]) << "at (" << x << ", " << y << ")";
}

TEST(PictureFile, EveryKindIsReadPixelForPixelAndOpaque) {
    const TempProgramFolder folder;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = folder.File("kind.bmp");
        // The same file is overwritten for each kind, so nothing may be remembered by path between
        // two loads.
        WriteBytes(path, Write(kind.bmp));
        bool loaded = false;
        const QImage picture = Load(path, &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(picture.hasAlphaChannel());
        ExpectPixels(picture, kind.expected);

        PictureInfo info;
        ASSERT_TRUE(ReadPictureInfo(path, info));
        // The picture's size is positive, so the probe must report a top-down file's height
        // without its sign.
        EXPECT_EQ(QSize(info.Width, info.Height), picture.size());
        EXPECT_EQ(info.Settled, kind.settled);
    }
}

TEST(PictureFile, PlainTwentyFourBitKeepsItsStoredBytes) {
    // The fast path: three bytes a pixel, not converted.
    const TempProgramFolder folder;
    const std::string path = folder.File("plain.bmp");
    WriteBytes(path, Write({.width = 5, .height = 3, .bits = 24, .pixels = PackRows(Packed(kColours), 24)}));
    // BGR888 holds blue, green, red in memory, the same order as in the file, so rows can be taken
    // over as they are.
    EXPECT_EQ(Load(path).format(), QImage::Format_BGR888);
}

TEST(PictureFile, LargePlainPicturesReadEveryRowInPlace) {
    // More rows than one gathered read takes, in both row orders, 24 bits
    // and 32 with alpha 0.
    const TempProgramFolder folder;
    // 37 pixels take 111 bytes at 24 bits and need one byte of padding, while 148 bytes at 32 bits
    // need none. Green and blue together hold the row number (row 2499 is 195 and 9), so a row
    // read into the wrong place differs. Red reaches 36 * 7 = 252 and does not wrap.
    QImage source(37, 2500, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x * 7, y & 0xFF, y >> 8));
    std::vector<std::vector<uint32_t>> rows;
    for (int y = 0; y < source.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < source.width(); ++x) rows.back().push_back(source.pixel(x, y) & 0xFFFFFF);
    }
    for (const uint16_t bits : {24, 32})
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
            const std::string path = folder.File("tall.bmp");
            WriteBytes(path, Write({.width = 37, .height = topDown ? -2500 : 2500, .bits = bits,
                                    .pixels = PackRows(rows, bits, topDown)}));
            const QImage picture = Load(path);
            EXPECT_FALSE(picture.hasAlphaChannel());
            // Brings both depths to the format of the source before comparing.
            EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), source);
        }
}

// ---- Files the reader must refuse -------------------------------------

BmpFile Plain24() { return {.width = 5, .height = 3, .bits = 24, .pixels = PackRows(Packed(kColours), 24)}; }

// Works on its own copy, so one good file can serve many cases. Offsets used below are 10 for the
// pixel offset, 14 header size, 18 width, 22 height, 28 bits, 30 compression and 46 colours used.
// The bits field is 16 bits wide; writing 4 bytes there would overwrite the compression too.
std::string Patched(std::string file, size_t at, uint32_t value, int bytes = 4) {
    if (bytes == 2) Put16(file, at, value);
    else Put32(file, at, value);
    return file;
}

TEST(PictureFile, BrokenFilesAreRefusedByReaderAndProbeAlike) {
    const std::string plain = Write(Plain24());
    // The file has 14 + 40 + 16 + 8 = 78 bytes. A colour count patched to 0 means the full 256
    // entries, 1024 bytes, and 200 means 800; both run past the end.
    BmpFile palette8 = {.width = 3, .height = 2, .bits = 8, .palette = std::vector<QRgb>(4, kRed),
                        .pixels = std::string(8, '\0')};
    BmpFile rleTopDown = {.width = 3, .height = -2, .bits = 8, .compression = 1, .palette = {kRed},
                          .pixels = Bytes({0, 1})};
    BmpFile rle4As8 = {.width = 3, .height = 2, .bits = 4, .compression = 1, .palette = {kRed}, .pixels = Bytes({0, 1})};
    // 900 million pixels are claimed by a lone picture-end code, so the size must be weighed
    // against the data before memory is taken for it.
    BmpFile rleHuge = {.width = 30000, .height = 30000, .bits = 8, .compression = 1, .palette = {kRed},
                       .pixels = Bytes({0, 1})};
    BmpFile fields24 = Plain24();
    // Masks are supplied as well, so the file is complete and the pairing of bit fields with 24
    // bits is what gets it refused.
    fields24.compression = 3;
    fields24.masks = {0xFF0000, 0xFF00, 0xFF};
    // Pixels (pointed at inside the masks) are there, the masks are not.
    const std::string masksCut = Patched(Write({.width = 1, .height = 1, .bits = 32, .compression = 3,
                                                .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = std::string(4, '\0')}),
                                         10, 54)
                                     .substr(0, 60);
    // Reader and probe must both refuse each of these. The plain file is 102 bytes long, so a
    // pixel offset of 102 leaves no pixels. The lowest height, 0x80000000, has no positive
    // counterpart in 32 bits and cannot simply be negated.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a BMP", "GIF89a" + std::string(100, '\0')},
        {"header cut short", plain.substr(0, 40)},
        {"last pixel byte missing", plain.substr(0, plain.size() - 1)},
        {"pixel offset beyond the file", Patched(plain, 10, uint32_t(plain.size()))},
        {"pixel offset far beyond", Patched(plain, 10, 0xFFFFFFF0)},
        {"width 0", Patched(plain, 18, 0)},
        {"negative width", Patched(plain, 18, uint32_t(-5))},
        {"height 0", Patched(plain, 22, 0)},
        {"lowest height", Patched(plain, 22, 0x80000000)},
        {"absurd size", Patched(Patched(plain, 18, 100000), 22, 100000)},
        {"too wide for a picture", Patched(Patched(plain, 18, 0x7FFFFFFF), 22, 1)},
        {"unknown header size", Patched(plain, 14, 20)},
        {"header beyond the file", Patched(plain, 14, 4000)},
        {"2 bits a pixel", Patched(plain, 28, 2, 2)},
        {"0 bits a pixel (JPEG inside)", Patched(Patched(plain, 28, 0, 2), 30, 4)},
        {"PNG inside", Patched(plain, 30, 5)},
        {"bit fields on 24 bits", Write(fields24)},
        {"bit-field masks beyond the file", masksCut},
        {"palette beyond the file", Patched(Write(palette8), 46, 0)},
        {"colours used beyond the file", Patched(Write(palette8), 46, 200)},
        {"RLE8 stored top-down", Write(rleTopDown)},
        {"RLE8 on 4 bits", Write(rle4As8)},
        {"RLE claiming a huge picture from two bytes", Write(rleHuge)},
    };
    const TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("broken.bmp");
        WriteBytes(path, c.bytes);
        QImage picture(2, 2, QImage::Format_RGB32);
        // A known content shows whether a refused load touched the caller's picture: it must be
        // left as it was, neither cleared nor half filled.
        picture.fill(kGreen);
        const QImage before = picture;
        EXPECT_FALSE(LoadPictureFile(path, picture));
        EXPECT_EQ(picture, before);
        PictureInfo info;
        EXPECT_FALSE(ReadPictureInfo(path, info));
    }
}

TEST(PictureFile, WhatIsNoPictureFileIsRefused) {
    const TempProgramFolder folder;
    const std::string missing = folder.File("missing.bmp");
    // Besides a missing file these are a folder, an empty path and a name with a leading colon, a
    // form that PicturePath passes on unchanged.
    for (const std::string& path : {missing, folder.Path(), std::string(), std::string(":river")}) {
        SCOPED_TRACE(path);
        QImage picture;
        EXPECT_FALSE(LoadPictureFile(path, picture));
        PictureInfo info;
        EXPECT_FALSE(ReadPictureInfo(path, info));
    }
}

// ---- Files far longer than their picture -------------------------------

Kind KindNamed(const std::string& name) {
    // Builds the whole list anew for each call and returns a copy.
    for (Kind& kind : Kinds())
        if (kind.name == name) return kind;
    // Marks the test as failed but lets it run on with an empty Kind.
    ADD_FAILURE() << "no kind " << name;
    return {};
}

// Bytes this process has read from files so far.
int64_t BytesReadSoFar() {
    // Linux keeps these counters for the whole process as pairs of name and number. rchar counts
    // what read calls returned, even when it came from the cache, so the figure does not depend on
    // the disk. Other threads reading at the same time would be counted in.
    std::ifstream io("/proc/self/io");
    std::string field;
    int64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:") return value;
    return -1;
}

// The file made 2 GB long by a hole after what was written: a few KB on disk.
void GrowSparse(const std::string& path1251, int64_t bytes) {
    const int fd = ::open(Utf8Path(path1251).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

TEST(PictureFile, AFileFarLongerThanItsPictureIsReadOnlyAsFarAsTheHeaderSays) {
    // 2^31 bytes is one more than a signed 32-bit number can hold, so lengths and offsets kept in
    // an int would overflow as well.
    constexpr int64_t kHuge = int64_t(2) << 30;
    constexpr int64_t kMostRead = int64_t(1) << 20;  // pieces of at most a few hundred KB
    const std::vector<QRgb> runPalette = {kBlack, kRed, kGreen};
    // Moves of no length: codes that never end the picture.
    std::string endlessMoves;
    // 300000 codes of 4 bytes make 1.2 million bytes, more than kMostRead. The reader has to give
    // up before the run that follows them, so the top row is expected in the first colour and not
    // in green.
    for (int i = 0; i < 300000; ++i) endlessMoves += Bytes({0, 2, 0, 0});
    const struct {
        const char* name;
        std::string bytes;  // the file's start; a hole follows up to 2 GB
        bool reads;
        Picture expected;
    } cases[] = {
        {"nothing but zeros", "", false, {}},
        {"plain 24-bit", Write(Plain24()), true, kColours},
        {"32-bit bit fields", Write(KindNamed("32-bit, 40-byte header, masks after it").bmp), true, kColours},
        {"16-bit", Write(KindNamed("16-bit 5-5-5").bmp), true, KindNamed("16-bit 5-5-5").expected},
        {"8-bit palette", Write(KindNamed("8-bit, 3 colours used").bmp), true,
         KindNamed("8-bit, 3 colours used").expected},
        // The hole reads as line ends: the picture ends with its top row.
        {"RLE8 with no picture end",
         Write({.width = 3, .height = 2, .bits = 8, .compression = 1, .palette = runPalette,
                .pixels = Bytes({3, 1})}),
         true, Colours({{0, 0, 0}, {1, 1, 1}}, runPalette)},
        {"RLE8 moving nowhere, then a run",
         Write({.width = 3, .height = 2, .bits = 8, .compression = 1, .palette = runPalette,
                .pixels = Bytes({3, 1}) + endlessMoves + Bytes({0, 0, 3, 2, 0, 1})}),
         true, Colours({{0, 0, 0}, {1, 1, 1}}, runPalette)},
    };
    const TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("X.bmp");
        WriteBytes(path, c.bytes);
        GrowSparse(path, kHuge);
        // Taken after the file is written and grown, so the difference covers the load and the
        // probe together.
        const int64_t before = BytesReadSoFar();
        ASSERT_GE(before, 0);
        bool loaded = false;
        const QImage picture = Load(path, &loaded);
        PictureInfo info;
        const bool probed = ReadPictureInfo(path, info);
        EXPECT_LT(BytesReadSoFar() - before, kMostRead);
        EXPECT_EQ(loaded, c.reads);
        EXPECT_EQ(probed, c.reads);
        if (c.reads) ExpectPixels(picture, c.expected);
    }
}

TEST(PictureFile, ThreadsReadAtOnceAndAgree) {
    const TempProgramFolder folder;
    const std::vector<Kind> kinds = Kinds();
    std::vector<std::string> paths;
    for (size_t i = 0; i < kinds.size(); ++i) {
        paths.push_back(folder.File("kind" + std::to_string(i) + ".bmp"));
        WriteBytes(paths.back(), Write(kinds[i].bmp));
    }
    // Sized before the threads start and not changed afterwards: each thread holds a reference to
    // its own element, so no lock is needed, but growing this vector would leave those references
    // dangling.
    std::vector<std::vector<QImage>> seen(4);
    std::vector<std::thread> threads;
    for (auto& mine : seen)
        threads.emplace_back([&paths, &mine] {
            for (int round = 0; round < 20; ++round)
                for (const std::string& path : paths) mine.push_back(Load(path).convertToFormat(QImage::Format_RGB32));
        });
    // The results may be compared once the threads have ended, not earlier.
    for (std::thread& thread : threads) thread.join();
    // Each thread stored 20 rounds of the same paths in order, so i % paths.size() finds the same
    // file in the first round of the first thread.
    for (const auto& mine : seen)
        for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], seen[0][i % paths.size()]);
}

// ---- The cutter keeps what it copies opaque ---------------------------

TEST(PictureFile, CutterSavesAThirtyTwoBitAlphaZeroPictureAsOpaqueTwentyFourBits) {
    const TempProgramFolder folder;
    const std::string source = folder.File("source.bmp");
    WriteBytes(source, Write({.infoSize = 124, .width = 5, .height = 3, .bits = 32, .compression = 3,
                              .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                              .pixels = PackRows(Packed(kColours), 32)}));
    auto form = std::make_unique<PictureCutter>();
    form->LoadPicture(source);
    form->SavePicture("kray");
    const std::string saved = ReadBytes(folder.File("img/kray.bmp"));
    // Guards the two bytes read next; a missing or cut file ends the test here.
    ASSERT_GE(saved.size(), size_t(30));
    EXPECT_EQ(uint8_t(saved[28]) | uint8_t(saved[29]) << 8, 24);  // bits a pixel
    bool loaded = false;
    // Load runs while the arguments are evaluated, so loaded is set before it is checked below,
    // even if the pixels do not match.
    ExpectPixels(Load(folder.File("img/kray.bmp"), &loaded), kColours);
    EXPECT_TRUE(loaded);
}

}  // namespace
