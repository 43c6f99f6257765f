// Exporting a map as one picture: the picture compared pixel for pixel with
// one composed here from the same pictures (every BMP kind, negative
// positions, overlaps, holes, pictures that cannot be read, zooms below and
// above 100 %, PNG and BMP, bands of one row as well as large ones), the
// command line and its exit status, the map looked up as the editor does,
// and files that cannot be written leaving nothing behind.
#include "export/exportarguments.h"
#include "export/exportcommand.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/lockedfile.h"
#include "platform/text1251.h"
#include "support/failingdisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// ---- Pictures and their files --------------------------------------------

using Pixels = std::vector<std::vector<uint32_t>>;  // 0xAARRGGBB, top row first

// A picture whose every pixel differs from its neighbours and from those of
// other seeds.
Pixels Pattern(int width, int height, int seed) {
    Pixels rows(size_t(height), std::vector<uint32_t>(size_t(width), 0u));
    // Red depends on x only and green on y only, so a step sideways changes red by 29 and a step
    // down changes green by 41, modulo 256. With seed 1 the top left pixel is 0xFF351161 and the
    // one to its right has red 0x52. A row or column read out of place therefore shows up in the
    // comparison.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[size_t(y)][size_t(x)] = 0xFF000000u | uint32_t((seed * 53 + x * 29) & 0xFF) << 16 |
                                         uint32_t((seed * 17 + y * 41) & 0xFF) << 8 | uint32_t((seed * 97 + x * y) & 0xFF);
    return rows;
}

// A picture of few colours, for the palette kinds.
Pixels Stripes(int width, int height, int seed) {
    // The seed moves the low byte of the first colour and is subtracted from the last: seed 1
    // gives 0xFF102031 and 0xFF00FEFF. At most four colours occur, so a one-byte palette index
    // holds them with room to spare.
    const uint32_t colours[4] = {0xFF102030u + uint32_t(seed), 0xFFE0C0A0u, 0xFF3070B0u, 0xFF00FF00u - uint32_t(seed)};
    Pixels rows(size_t(height), std::vector<uint32_t>(size_t(width), 0u));
    // Stripes are two pixels wide and slip by one colour per row. For width 6, row 0 takes colours
    // 0 0 1 1 2 2 and row 1 takes 1 1 2 2 3 3, so rows swapped or turned upside down do not go
    // unnoticed.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[size_t(y)][size_t(x)] = colours[(x / 2 + y) % 4];
    return rows;
}

// How BmpBytes lays the same pixels out in a file. The two TopDown kinds store the top row first
// and say so by a negative height; the others, Rle8 included, store the bottom row first.
enum class Kind { Rgb24, Rgb24TopDown, Rgb32, Rgb16, Palette8, Palette8TopDown, Rle8 };

// Writes the low byte first, as BMP fields are stored: 0x1234 in 4 bytes becomes 34 12 00 00. It
// overwrites bytes in place and never lengthens the string, so the caller must have sized it
// beforehand.
void Put(std::string& to, size_t at, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) to[at + size_t(k)] = char(value >> (8 * k) & 0xFF);
}

// Builds the palette, then the pixel data, and the headers last, because the offset and the file
// size depend on the two before. Needs at least one row, all rows of one width, and for the
// palette kinds no more than 256 colours, since an index is written as one byte.
std::string BmpBytes(const Pixels& pixels, Kind kind) {
    const int height = int(pixels.size()), width = int(pixels[0].size());
    const bool topDown = kind == Kind::Rgb24TopDown || kind == Kind::Palette8TopDown;
    const bool palette = kind == Kind::Palette8 || kind == Kind::Palette8TopDown || kind == Kind::Rle8;
    std::vector<uint32_t> colours;
    // Colours enter the palette in the order they are first met, and the lambda index finds them
    // again by the same order. For the other kinds the list stays empty, which makes both the
    // palette's size and its colour count in the header 0.
    if (palette)
        for (const auto& row : pixels)
            for (uint32_t p : row)
                if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    const int bits = kind == Kind::Rgb32 ? 32 : kind == Kind::Rgb16 ? 16 : palette ? 8 : 24;
    std::string data;
    auto index = [&](uint32_t p) { return int(std::find(colours.begin(), colours.end(), p) - colours.begin()); };
    for (int r = 0; r < height; ++r) {
        // Pixels keeps the top row first, so a bottom-up file takes them from the end: with height
        // 4, the first row written is row 3.
        const auto& row = pixels[size_t(topDown ? r : height - 1 - r)];
        std::string line;
        // Each pixel becomes a pair of count and index, and each row closes with a pair of its
        // own, so 9 pixels take 18 + 2 = 20 bytes. The continue keeps these rows away from the
        // padding below, which belongs to the uncompressed kinds: zeros added there would be read
        // as further run codes.
        if (kind == Kind::Rle8) {
            for (uint32_t p : row) line += char(1), line += char(index(p));  // runs of one
            line += char(0), line += char(r == height - 1 ? 1 : 0);          // line end, picture end
            data += line;
            continue;
        }
        for (uint32_t p : row) {
            if (bits == 8) line += char(index(p));
            else if (bits == 16) {
                // 5-5-5: the colours below survive it only where their low bits are 0.
                const uint32_t v = ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F);
                // The 16-bit value goes low byte first, so white, 0x7FFF, is stored as FF 7F.
                line += char(v & 0xFF), line += char(v >> 8);
            } else {
                // The file wants blue, green, red: 0xFF351161 is stored as 61 11 35.
                line += char(p & 0xFF), line += char(p >> 8 & 0xFF), line += char(p >> 16 & 0xFF);
                if (bits == 32) line += char(0x00);  // an alpha of 0 is still shown opaque
            }
        }
        // Uncompressed BMP rows are filled up to a multiple of four bytes. Five 24-bit pixels take
        // 15 bytes and become 16; a row of 8 bytes stays as it is. Without this, each row after
        // the first would be read shifted.
        line.resize((line.size() + 3) / 4 * 4, '\0');
        data += line;
    }
    // The pixel data starts after the 14-byte file header, the 40-byte info header and four bytes
    // per palette colour: 54 without a palette, 54 + 16 = 70 with four colours.
    const size_t offset = 54 + colours.size() * 4;
    std::string file(offset, '\0');
    file[0] = 'B', file[1] = 'M';
    Put(file, 2, uint32_t(offset + data.size()), 4);
    Put(file, 10, uint32_t(offset), 4);
    Put(file, 14, 40, 4);
    Put(file, 18, uint32_t(width), 4);
    // A negative height marks a top-down file. The conversion to unsigned keeps its two's
    // complement bits, so -4 is stored as FC FF FF FF.
    Put(file, 22, uint32_t(topDown ? -height : height), 4);
    Put(file, 26, 1, 2);
    Put(file, 28, uint32_t(bits), 2);
    Put(file, 30, kind == Kind::Rle8 ? 1 : 0, 4);
    Put(file, 46, uint32_t(colours.size()), 4);
    // A palette entry is blue, green, red and a zero byte. The mask clears the alpha that Pixels
    // carries in its top byte, which is what makes the fourth byte zero.
    for (size_t i = 0; i < colours.size(); ++i) Put(file, 54 + 4 * i, colours[i] & 0xFFFFFF, 4);
    return file + data;
}

// What a 16-bit file keeps of a colour, as the reader scales it back.
Pixels As555(Pixels pixels) {
    for (auto& row : pixels)
        for (uint32_t& p : row) {
            // Keeps the upper five bits and scales 0..31 back to 0..255, rounding to the nearest:
            // 200 gives 25, then (6375 + 15) / 31 = 206, while 0 and 255 stay as they are. Passing
            // 206 through again gives 206, so content treated here can be written as 16-bit and
            // still serve as the expected pixels.
            auto channel = [](uint32_t v) { return ((v >> 3) * 255 + 15) / 31; };
            p = 0xFF000000u | channel(p >> 16 & 0xFF) << 16 | channel(p >> 8 & 0xFF) << 8 | channel(p & 0xFF);
        }
    return pixels;
}

// Content plays two parts: AddPicture writes it to disk in the Stored layout, and the table test
// composes the expected picture from it. It must therefore be something the Stored kind can hold
// without loss.
struct PictureFile {
    std::string Path;  // under img, UTF-8, as it is on disk
    Pixels Content;
    Kind Stored = Kind::Rgb24;
};

// ---- The picture the export must give, composed the plain way -------------

struct Canvas {
    // Pixels lie row after row from the top, so (x, y) is at y * Width + x; in a canvas 11 wide,
    // (3, 2) is at 25. At checks no range, which is why its callers clamp or compare sizes first.
    int64_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int64_t x, int64_t y) const { return Pixels[size_t(y * Width + x)]; }
};

// lines: "name|x|y"; drawn: the content of the picture each line names, or
// none when it cannot be read. Later lines over earlier ones.
Canvas Composed(const std::vector<std::pair<int64_t, int64_t>>& places, const std::vector<const Pixels*>& drawn,
                uint32_t background) {
    // The first pass finds the smallest rectangle around the drawn pictures. Starting from the
    // opposite extremes lets the first picture set all four edges, so at least one entry must be
    // drawn. The Overlapping map spans x from -3 to 8 and y from -2 to 9, which gives a canvas of
    // 11 by 11. The places and drawn lists run in step.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (size_t i = 0; i < places.size(); ++i) {
        // A picture that cannot be read must not stretch the canvas either: its size is unknown,
        // and its position alone counts for nothing.
        if (!drawn[i]) continue;
        left = std::min(left, places[i].first);
        top = std::min(top, places[i].second);
        right = std::max(right, places[i].first + int64_t((*drawn[i])[0].size()));
        bottom = std::max(bottom, places[i].second + int64_t(drawn[i]->size()));
    }
    Canvas canvas;
    canvas.Width = right - left, canvas.Height = bottom - top;
    canvas.Pixels.assign(size_t(canvas.Width * canvas.Height), background);
    for (size_t i = 0; i < places.size(); ++i) {
        if (!drawn[i]) continue;
        // Subtracting left and top moves the rectangle's corner to (0, 0). In the Overlapping map
        // the first picture, at (-3, -2), starts at index 0, and b, at (0, 0), starts at column 3
        // of row 2, index 25. Plain overwriting in list order is what puts later lines on top.
        for (size_t y = 0; y < drawn[i]->size(); ++y)
            for (size_t x = 0; x < (*drawn[i])[y].size(); ++x)
                canvas.Pixels[size_t((places[i].second - top + int64_t(y)) * canvas.Width + places[i].first - left +
                                     int64_t(x))] = (*drawn[i])[y][x];
    }
    return canvas;
}

// Straight from the definition: output pixel X stands for the source
// stretch [X * 100 / p, (X + 1) * 100 / p), cut at the source's end; below
// 100 % the mean over its area (colour over the covered part only), from
// 100 % up the source pixel under its centre.
Canvas Zoomed(const Canvas& source, int percent) {
    if (percent == 100) return source;
    Canvas out;
    // Rounded up, so a last output pixel that only partly covers the source still gets its place:
    // 11 pixels give 6 at 50 %, 4 at 33 % and 17 at 150 %.
    out.Width = (source.Width * percent + 99) / 100;
    out.Height = (source.Height * percent + 99) / 100;
    out.Pixels.resize(size_t(out.Width * out.Height));
    for (int64_t Y = 0; Y < out.Height; ++Y)
        for (int64_t X = 0; X < out.Width; ++X) {
            uint32_t& pixel = out.Pixels[size_t(Y * out.Width + X)];
            // At 150 % the columns X = 0, 1, 2, 3 take source columns 0, 1, 1, 2. The clamp is
            // needed because the size was rounded up: for a source 11 wide, X = 16 gives 3300 /
            // 300 = 11, one past the end, and takes column 10 instead.
            if (percent > 100) {
                // (X + 1/2) * 100 / p, rounded down.
                pixel = source.At(std::min(source.Width - 1, (200 * X + 100) / (2 * percent)),
                                  std::min(source.Height - 1, (200 * Y + 100) / (2 * percent)));
                continue;
            }
            // Shares in units of 1/p of a source pixel.
            uint64_t area = 0, covered = 0, red = 0, green = 0, blue = 0;
            for (int64_t y = 0; y < source.Height; ++y) {
                // Scaled by p, source row y covers [y * p, (y + 1) * p) and output row Y covers [Y
                // * 100, (Y + 1) * 100), so the overlap stays a whole number. At 33 %, output row
                // 0 takes 33 units from each of rows 0 to 2 and 1 unit from row 3, 100 in all.
                // Zero or less means the two do not meet.
                const int64_t h = std::min((y + 1) * percent, (Y + 1) * 100) - std::max(y * percent, Y * 100);
                if (h <= 0) continue;
                for (int64_t x = 0; x < source.Width; ++x) {
                    const int64_t w = std::min((x + 1) * percent, (X + 1) * 100) - std::max(x * percent, X * 100);
                    if (w <= 0) continue;
                    const uint64_t share = uint64_t(w * h);
                    const uint32_t p = source.At(x, y);
                    // The area counts holes too, but nothing beyond the source's end. At 50 % an
                    // output pixel inside has 4 * 2500 = 10000 units, while the last column of a
                    // source 11 wide has 5000; dividing by the real area keeps that edge from
                    // fading.
                    area += share;
                    // A hole adds to the area only. Were its stored colour 0 summed as well, edges
                    // next to holes would turn darker instead of merely more transparent.
                    if (p >> 24 == 0) continue;
                    covered += share;
                    red += share * (p >> 16 & 0xFF), green += share * (p >> 8 & 0xFF), blue += share * (p & 0xFF);
                }
            }
            // Nearest whole number with halves going up, in integers only: 5 over 2 gives (10 + 2)
            // / 4 = 3.
            auto rounded = [](uint64_t sum, uint64_t count) { return uint32_t((2 * sum + count) / (2 * count)); };
            // Alpha is the covered share of the area, so a pixel half over a hole gets 255 / 2
            // rounded to 128. The test for covered == 0 also keeps the colour means from dividing
            // by zero.
            pixel = covered == 0 ? 0
                                 : rounded(255 * covered, area) << 24 | rounded(red, covered) << 16 |
                                       rounded(green, covered) << 8 | rounded(blue, covered);
        }
    return out;
}

// ---- Running exports -------------------------------------------------------

std::string Utf8(const std::string& path1251) { return ToUtf8(path1251); }

// A program folder with maps and pictures, and the exports run in it.
class ExportFolder {
public:
    // AddPicture makes the folders its path needs, while AddFile has no such step, so img is made
    // here before junk.bmp can be put into it.
    ExportFolder() { ForceFolders(folder_.Path() + "/img"); }

    // The UTF-8 form is for Qt, the system calls and the export request. Paths handed to
    // WriteBytes, ReadBytes, Exists and SaveTextList go through FromUtf8 first; mixing the two up
    // shows only with Cyrillic names.
    std::string Root() const { return Utf8(folder_.Path()); }  // UTF-8

    void AddPicture(const PictureFile& picture) {
        const QString path = QString::fromStdString(Root() + "/img/" + picture.Path);
        // Needed for pictures in a folder of their own, such as Sub/RIVER.Bmp.
        QDir().mkpath(QFileInfo(path).path());
        WriteBytes(FromUtf8(path.toStdString()), BmpBytes(picture.Content, picture.Stored));
    }
    void AddFile(const std::string& relativeUtf8, const std::string& bytes) {
        WriteBytes(FromUtf8(Root() + "/" + relativeUtf8), bytes);
    }
    // lines in UTF-8; the file is 1251 with CR LF, as the program writes it.
    void AddMap(const std::string& nameUtf8, const std::vector<std::string>& lines) {
        // Writes the map file alone and adds nothing to the list of maps. A failed ASSERT_TRUE
        // leaves this helper but not the calling test, which goes on, already marked as failed.
        TextList list;
        for (const std::string& line : lines) list.push_back(FromUtf8(line));
        ASSERT_TRUE(SaveTextList(list, folder_.Path() + "/" + FromUtf8(nameUtf8) + ".txt"));
    }

    // The tests expect a Status of 0 when every line was drawn, 1 when the picture was written but
    // some lines were left out, and 2 when nothing was exported. The initial -1 is none of these.
    struct Run {
        int Status = -1;
        std::string Err;
    };
    // Runs the export inside the test process and catches in a string what would go to standard
    // error. The small limits and the terminal flag let a test force narrow bands or the progress
    // line without needing a huge map or a real terminal.
    Run Export(const std::string& map, const std::string& output, int percent = 100, const BandLimits& limits = {},
               bool terminal = false) {
        std::ostringstream err;
        ExportRequest request;
        request.Map = map;
        request.Output = output;
        request.Percent = percent;
        Run run;
        run.Status = RunExport(request, err, terminal, limits);
        run.Err = err.str();
        return run;
    }

    // Every entry of the folder, so a test can see that nothing was left.
    QStringList Entries() const {
        // Lists one level only, so changes inside img do not show here. Hidden entries are
        // included so that a temporary file whose name starts with a dot is noticed as well.
        return QDir(QString::fromStdString(Root())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    TempProgramFolder folder_;
};

// Brings PNG and BMP to the same unpremultiplied 0xAARRGGBB form that Canvas uses, so pixels can
// be compared as numbers. An image that did not load is passed on as null for the caller's check
// to report.
QImage Read(const std::string& pathUtf8) {
    QImage image(QString::fromStdString(pathUtf8));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

void ExpectSamePicture(const QImage& image, const Canvas& expected) {
    // These three are assertions because the loop relies on them: Canvas::At checks no range, so
    // differing sizes would read past its pixels.
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), expected.Width);
    ASSERT_EQ(image.height(), expected.Height);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t got = image.pixel(x, y), want = expected.At(x, y);
            // The counter goes up for each differing pixel, but only the first five are printed.
            // The order of the two conditions matters: a pixel that matches must not reach the
            // increment.
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// ---- The table ---------------------------------------------------------------

struct Line {
    std::string Text;  // the map line
    int Picture;       // index into the case's pictures; -1: nothing is drawn for it
};

// Complaints are pieces of text looked for one after another. An empty list is strict the other
// way: standard error must then be empty.
struct ExportCase {
    const char* Name;
    std::vector<PictureFile> Pictures;
    std::vector<Line> Lines;
    int Percent;
    const char* Output;
    int Status;
    std::vector<std::string> Complaints;  // in this order on standard error
};

// GoogleTest finds PrintTo by the argument's type and prints the case's name instead of a dump of
// its bytes.
void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.Name; }

// Objects at namespace scope in one source file are initialised from top to bottom, so these must
// stay above kCases, which copies them through Usual.
const Pixels kA = Pattern(5, 4, 1), kB = Pattern(3, 3, 2), kC = Pattern(2, 3, 3), kWide = Pattern(7, 2, 4);

// The order matters: Line::Picture is an index into this list, so 0 is a, 1 is b, 2 is c and 3 is
// wide.
std::vector<PictureFile> Usual() {
    return {{"a.bmp", kA, Kind::Rgb24}, {"b.bmp", kB, Kind::Rgb24}, {"c.bmp", kC, Kind::Rgb24}, {"wide.bmp", kWide, Kind::Rgb24}};
}

// Pictures that overlap in both orders, stick out left and up, and leave
// holes between them.
std::vector<Line> Overlapping() {
    // The same picture comes first and last: b covers part of it at the start, and at the end it
    // covers parts of c and wide. An export that drew each file once, or in another order, would
    // differ.
    return {{"a|-3|-2", 0}, {"b|0|0", 1}, {"c|5|4", 2}, {"wide|-1|6", 3}, {"a|3|5", 0}};
}

// The overlapping map is 11 by 11, so most of the zooms do not divide it evenly: it becomes 6 wide
// at 50 %, 4 at 33 %, 2 at 10 % and 17 at 150 %. That brings the cut-off last row and column into
// the comparison, below and above 100 %.
const std::vector<ExportCase> kCases = {
    {"OverlapsPng", Usual(), Overlapping(), 100, "out.png", 0, {}},
    {"OverlapsBmp", Usual(), Overlapping(), 100, "out.bmp", 0, {}},
    {"UpperCaseExtension", Usual(), Overlapping(), 100, "OUT.PNG", 0, {}},
    {"HalfPng", Usual(), Overlapping(), 50, "out.png", 0, {}},
    {"HalfBmp", Usual(), Overlapping(), 50, "out.bmp", 0, {}},
    {"ThirdPng", Usual(), Overlapping(), 33, "out.png", 0, {}},
    {"TenthBmp", Usual(), Overlapping(), 10, "out.bmp", 0, {}},
    {"DoubleBmp", Usual(), Overlapping(), 200, "out.bmp", 0, {}},
    {"OneAndAHalfPng", Usual(), Overlapping(), 150, "out.png", 0, {}},
    {"UnreadablePictures",
     {{"a.bmp", kA, Kind::Rgb24}, {"b.bmp", kB, Kind::Rgb24}},
     {{"a|0|0", 0}, {"nothing|2|2", -1}, {"", -1}, {"junk|1|1", -1}, {"b|6|1", 1}},
     100,
     "out.png",
     1,
     {"строка 2: нет файла изображения: ", "nothing.bmp", "строка 3: в строке нет имени картинки",
      "строка 4: не удалось прочитать картинку: ", "junk.bmp"}},
    {"EveryKindOfBmp",
     {{"a.bmp", kA, Kind::Rgb24TopDown}, {"b.bmp", kB, Kind::Rgb32}, {"c.bmp", As555(kC), Kind::Rgb16},
      {"s.bmp", Stripes(6, 5, 1), Kind::Palette8}, {"t.bmp", Stripes(4, 7, 2), Kind::Palette8TopDown},
      {"r.bmp", Stripes(9, 4, 3), Kind::Rle8}},
     {{"s|0|0", 3}, {"a|2|1", 0}, {"r|-4|3", 5}, {"b|1|5", 1}, {"t|7|-2", 4}, {"c|4|4", 2}, {"r|6|6", 5}},
     100,
     "out.png",
     0,
     {}},
    {"EveryKindOfBmpHalf",
     {{"a.bmp", kA, Kind::Rgb24TopDown}, {"s.bmp", Stripes(6, 5, 1), Kind::Palette8}, {"r.bmp", Stripes(9, 4, 3), Kind::Rle8}},
     {{"s|0|0", 1}, {"a|2|1", 0}, {"r|-4|3", 2}, {"r|6|6", 2}},
     50,
     "out.bmp",
     0,
     {}},
    // Maps made on Windows: '\' between folders, names in any letter case.
    {"WindowsMadeNames",
     {{"Sub/RIVER.Bmp", kA, Kind::Rgb24}, {"озеро.bmp", kB, Kind::Rgb24}},
     {{"sub\\river|0|0", 0}, {"ОЗЕРО|4|2", 1}},
     100,
     "out.png",
     0,
     {}},
    // A picture far off in 32-bit space: positions wrap as the map view wraps them.
    {"WrappedCoordinates", Usual(), {{"b|4294967298|-4294967295", 1}, {"c|0|0", 2}}, 100, "out.png", 0, {}},
};

// The limits change how the work is split, never the result: both settings are held against the
// same expected picture.
struct Bands {
    const char* Name;
    BandLimits Limits;
};
void PrintTo(const Bands& b, std::ostream* out) { *out << b.Name; }

// One-row bands cross a band edge at every row, and run-length pictures,
// with nothing kept whole, are decoded a band at a time.
const Bands kBands[] = {{"LargeBands", {}}, {"OneRowBands", {1, 1, 0}}};

class ExportTable : public ::testing::TestWithParam<std::tuple<ExportCase, Bands>> {};

// Takes one number of a map line: field 0 is the name, 1 is x and 2 is y. The cast to void gives
// both arms of the conditional the same type, since push_back returns nothing.
int64_t Coordinate(const std::string& line, int field) {
    std::vector<std::string> fields{""};
    for (char c : line) c == '|' ? fields.push_back("") : (void)(fields.back() += c);
    // A field that is missing or empty counts as 0. An empty map line has just one empty field,
    // and std::stoll would throw on it.
    const int64_t value = size_t(field) < fields.size() && !fields[size_t(field)].empty() ? std::stoll(fields[size_t(field)]) : 0;
    // Keeps the low 32 bits and reads them as signed: 4294967298 is 2^32 + 2 and becomes 2,
    // -4294967295 becomes 1. The b of the wrapped case is thus expected at (2, 1), right beside c.
    return int32_t(uint32_t(uint64_t(value)));
}

TEST_P(ExportTable, GivesThePictureComposedByHand) {
    const auto& [c, bands] = GetParam();
    ExportFolder folder;
    for (const PictureFile& picture : c.Pictures) folder.AddPicture(picture);
    // Present in each case, though only a map line that names junk brings it into play.
    folder.AddFile("img/junk.bmp", "not a picture at all");
    std::vector<std::string> lines;
    std::vector<std::pair<int64_t, int64_t>> places;
    std::vector<const Pixels*> drawn;
    // The three lists grow together, one entry per map line, because Composed pairs them by index.
    // A null stands for a line that is not drawn, so later lines keep their numbers.
    for (const Line& line : c.Lines) {
        lines.push_back(line.Text);
        places.emplace_back(Coordinate(line.Text, 1), Coordinate(line.Text, 2));
        drawn.push_back(line.Picture < 0 ? nullptr : &c.Pictures[size_t(line.Picture)].Content);
    }
    folder.AddMap("Карта", lines);
    const bool bmp = std::string(c.Output).find(".bmp") != std::string::npos;

    const std::string output = folder.Root() + "/" + c.Output;
    const ExportFolder::Run run = folder.Export("Карта", output, c.Percent, bands.Limits);

    EXPECT_EQ(run.Status, c.Status) << run.Err;
    // Each search starts where the last match ended, which is what checks the order. A complaint
    // that is not found leaves the position alone, so the ones after it are still looked for.
    size_t at = 0;
    for (const std::string& complaint : c.Complaints) {
        const size_t found = run.Err.find(complaint, at);
        EXPECT_NE(found, std::string::npos) << "«" << complaint << "» in order in:\n" << run.Err;
        if (found != std::string::npos) at = found + complaint.size();
    }
    if (c.Complaints.empty()) EXPECT_EQ(run.Err, "");
    // Holes are opaque white in a BMP and fully transparent in a PNG. The whole map is composed
    // first and zoomed afterwards, so pictures that meet inside one output pixel are averaged
    // together.
    ExpectSamePicture(Read(output), Zoomed(Composed(places, drawn, bmp ? 0xFFFFFFFFu : 0u), c.Percent));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportTable, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kBands)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each to be unique, hence a name from the case
                             // joined to one from the bands, such as HalfPng_OneRowBands.
                             return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

// ---- Which map is read ------------------------------------------------------

// Changes the current folder for a while, as a user's shell would be.
class InFolder {
public:
    explicit InFolder(const std::string& folderUtf8) {
        char here[PATH_MAX];
        // The current folder belongs to the whole process, so it is remembered here and put back
        // by the destructor; otherwise later tests would run from a folder that may be gone.
        if (getcwd(here, sizeof here)) old_ = here;
        EXPECT_EQ(chdir(folderUtf8.c_str()), 0);
    }
    // A destructor has no caller to tell of a failure, so the result is dropped. The exclamation
    // mark is there because GCC warns about an ignored chdir even when it is cast to void.
    ~InFolder() { (void)!chdir(old_.c_str()); }

private:
    std::string old_;
};

TEST(ExportMap, IsFoundAsTheEditorFindsItOrByPath) {
    ExportFolder folder;
    folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
    folder.AddMap("Европа", {"a|0|0"});
    QTemporaryDir elsewhere;
    const std::string there = elsewhere.path().toStdString();
    WriteBytes(FromUtf8(there + "/копия.txt"), "a|1|1\r\n");

    struct Lookup {
        const char* Typed;
        bool RelativeToElsewhere;  // typed from inside the other folder
        int Status;
    };
    const Lookup lookups[] = {
        {"Европа", false, 0},
        {"ЕВРОПА", false, 0},       // letter case, as on Windows
        {"европа", true, 0},        // the program folder, wherever the user stands
        {"копия.txt", true, 0},     // no such map: the file in the current folder
        {"./копия.txt", true, 0},   // a path
        {"Азия", false, 2},
        {"копия", true, 2},         // a name is never a file of the current folder
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.Typed);
        const std::string output = folder.Root() + "/out.png";
        std::unique_ptr<InFolder> in;
        if (lookup.RelativeToElsewhere) in = std::make_unique<InFolder>(there);
        const ExportFolder::Run run = folder.Export(lookup.Typed, output);
        // The folder is put back before the checks, so they run from the same place for each
        // lookup. The output path is absolute and does not depend on it.
        in.reset();
        EXPECT_EQ(run.Status, lookup.Status) << run.Err;
        EXPECT_EQ(Exists(FromUtf8(output)), lookup.Status == 0);
        if (lookup.Status == 2) EXPECT_NE(run.Err.find("нет такой карты"), std::string::npos) << run.Err;
        // Without removing the output, a lookup that should fail would find the picture left by
        // the one before it.
        QFile::remove(QString::fromStdString(output));
    }
    // A path to a map file, from anywhere.
    const std::string output = folder.Root() + "/out.bmp";
    EXPECT_EQ(folder.Export(there + "/копия.txt", output).Status, 0);
    // The only picture lies at (1, 1), yet the result is 5 wide: the export starts at the drawn
    // rectangle's corner, not at the map's origin.
    EXPECT_EQ(size_t(Read(output).width()), kA[0].size());
}

TEST(ExportMap, RelativeOutputIsTheCurrentFolders) {
    ExportFolder folder;
    folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
    folder.AddMap("m", {"a|0|0"});
    QTemporaryDir elsewhere;
    {
        InFolder in(elsewhere.path().toStdString());
        // The map look-up moves the current folder; the output is the one typed.
        EXPECT_EQ(folder.Export("m", "out.png").Status, 0);
    }
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("out.png")));
}

// ---- What cannot be exported ----------------------------------------------

TEST(ExportRefused, WritesNothingAndSaysWhy) {
    struct Refusal {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Output;
        const char* Why;
    };
    // The sizes are chosen to break one limit each. 99999999999999999999 is beyond the 64-bit
    // maximum of 9223372036854775807. The map with (30000, 200000) covers 30005 by 200004, about
    // six thousand million pixels, too many for a BMP's 32-bit size field even at one byte each.
    const Refusal refusals[] = {
        {"EmptyMap", {}, "out.png", "нет ни одной картинки"},
        {"NoPictureReads", {"nothing|0|0", "junk|5|5"}, "out.png", "нет ни одной картинки"},
        {"CoordinateBeyond64Bits", {"a|0|0", "a|99999999999999999999|0"}, "out.png", "строка 2"},
        {"OtherFormat", {"a|0|0"}, "out.jpg", ".png или .bmp"},
        {"TooLargeForBmp", {"a|0|0", "a|30000|200000"}, "out.bmp", "слишком велика"},
        {"TooWide", {"a|0|0", "a|2000000000|0"}, "out.png", "слишком широка"},
        {"NoSuchFolder", {"a|0|0"}, "missing/out.png", "нет такой папки"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        ExportFolder folder;
        folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
        folder.AddFile("img/junk.bmp", "BM");
        folder.AddMap("m", refusal.Lines);
        // Taken after the setup, so the comparison at the end sees only what the export does, be
        // it a half-written picture, a temporary file or the folder "missing" made on the way.
        const QStringList before = folder.Entries();
        const ExportFolder::Run run = folder.Export("m", folder.Root() + "/" + refusal.Output);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(refusal.Why), std::string::npos) << run.Err;
        EXPECT_EQ(folder.Entries(), before);
    }
}

TEST(ExportRefused, AFailingDiskLeavesTheOldFileAndNoOther) {
    struct Fault {
        const char* Name;
        size_t Room;
        bool FlushFails;
        const char* Why;
    };
    // SIZE_MAX stands for a disk that never fills, so in that case only the flush can fail. The
    // rooms of 0, 20 and 3000 bytes make the writing stop at different depths.
    const Fault faults[] = {
        {"FullAtOnce", 0, false, "на диске нет места"},
        {"FullInTheHeader", 20, false, "на диске нет места"},
        {"FullAfterAFewKilobytes", 3000, false, "на диске нет места"},
        {"FlushFails", SIZE_MAX, true, "ошибка ввода-вывода"},
    };
    for (const char* output : {"out.png", "out.bmp"})
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(output) + " " + fault.Name);
            ExportFolder folder;
            // Large enough that the rows cross several writes.
            folder.AddPicture({"big.bmp", Pattern(300, 200, 7), Kind::Rgb24});
            // The two large pictures overlap on a canvas of 450 by 320. The third line has no
            // file, which alone would give status 1; with the disk failing as well the status must
            // be 2.
            folder.AddMap("m", {"big|0|0", "big|150|120", "nothing|9|9"});
            folder.AddFile(output, "the old picture");
            const QStringList before = folder.Entries();
            ExportFolder::Run run;
            {
                // Lives only for the export: the setup has already written its files, and the
                // checks below read the folder after the fault is gone.
                FailingDisk disk(fault.Room, fault.FlushFails);
                run = folder.Export("m", folder.Root() + "/" + output, 100, {1 << 16, 1 << 16, 0});
            }
            EXPECT_EQ(run.Status, 2);
            EXPECT_NE(run.Err.find(fault.Why), std::string::npos) << run.Err;
            // The pictures that could not be read are still named.
            EXPECT_NE(run.Err.find("строка 3"), std::string::npos) << run.Err;
            EXPECT_EQ(folder.Entries(), before);
            EXPECT_EQ(ReadBytes(FromUtf8(folder.Root() + "/" + output)), "the old picture");
        }
}

TEST(ExportRefused, AFolderInTheOutputsPlace) {
    ExportFolder folder;
    folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
    folder.AddMap("m", {"a|0|0"});
    // A folder already bears the output's name. The export must refuse, leave it standing and add
    // nothing beside it.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.Root() + "/out.png")));
    const QStringList before = folder.Entries();
    EXPECT_EQ(folder.Export("m", folder.Root() + "/out.png").Status, 2);
    EXPECT_EQ(folder.Entries(), before);
}

// The output named as a file the export reads, by any way of naming it:
// writing it would destroy what is being drawn.
TEST(ExportRefused, NeverWritesOverWhatItReads) {
    struct Clash {
        const char* Name;
        const char* Output;  // under the program folder
        const char* Why;
    };
    const Clash clashes[] = {
        {"APicture", "img/a.bmp", "картинка карты из строки 2"},
        {"APictureNamedInAnotherCase", "img/b.bmp", "картинка карты из строки 3"},
        {"APictureThroughALink", "link.bmp", "картинка карты из строки 2"},
        {"APictureThroughAHardLink", "hard.bmp", "картинка карты из строки 3"},
        {"APictureThatCannotBeRead", "img/junk.bmp", "картинка карты из строки 1"},
        {"TheMap", "m.bmp", "файл самой карты"},
        {"TheCatalogue", "Список карт.txt.png", "список карт"},
    };
    for (const Clash& clash : clashes) {
        SCOPED_TRACE(clash.Name);
        ExportFolder folder;
        folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
        folder.AddPicture({"b.bmp", kB, Kind::Rgb24});
        folder.AddFile("img/junk.bmp", "BM");
        folder.AddMap("m", {"junk|9|9", "a|0|0", "B|4|4"});
        const std::string root = folder.Root();
        // The links share no name with the pictures they lead to, so comparing paths as text would
        // miss them. The hard link goes further: it is no link to be followed but a second name of
        // the same file.
        ASSERT_EQ(symlink((root + "/img/a.bmp").c_str(), (root + "/link.bmp").c_str()), 0);
        ASSERT_EQ(link((root + "/img/b.bmp").c_str(), (root + "/hard.bmp").c_str()), 0);
        // The map and the catalogue reached by a link with a picture's ending.
        ASSERT_EQ(symlink((root + "/m.txt").c_str(), (root + "/m.bmp").c_str()), 0);
        folder.AddFile("Список карт.txt", "m\r\n");
        ASSERT_EQ(symlink((root + "/Список карт.txt").c_str(), (root + "/Список карт.txt.png").c_str()), 0);
        const std::string output = root + "/" + clash.Output;
        // Reads through the link, so this holds the bytes of the picture, map or list behind it,
        // which must be the same after the refusal.
        const std::string before = ReadBytes(FromUtf8(output));
        const QStringList entries = folder.Entries();

        const ExportFolder::Run run = folder.Export("m", output);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("нельзя заменить картой"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(clash.Why), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(FromUtf8(output)), before);
        EXPECT_EQ(folder.Entries(), entries);
    }
}

// What stands where the picture would go is named, not guessed at.
TEST(ExportRefused, SaysWhatStandsInTheOutputsPlace) {
    struct InPlace {
        const char* Name;
        std::function<std::string(const std::string& root)> Make;  // gives the output (UTF-8)
        const char* Why;
    };
    const InPlace places[] = {
        {"ReadOnlyFile",
         [](const std::string& root) {
             const std::string path = root + "/out.png";
             WriteBytes(FromUtf8(path), "old");
             // Only the file loses its write permission. The folder still allows a new file to be
             // renamed over it, so the refusal has to come from looking at the file itself.
             chmod(path.c_str(), 0444);
             return path;
         },
         "файл только для чтения"},
        {"Fifo",
         [](const std::string& root) {
             const std::string path = root + "/out.png";
             // Opening a FIFO for writing normally waits until someone reads from it, so an export
             // that simply opened its output would hang here rather than fail.
             mkfifo(path.c_str(), 0644);
             return path;
         },
         "канал"},
        {"DeviceThroughALink",
         [](const std::string& root) {
             const std::string path = root + "/out.png";
             // On Linux each write to /dev/full fails for want of space. The message must name the
             // device, not a full disk, and must see it through the link.
             symlink("/dev/full", path.c_str());
             return path;
         },
         "устройство"},
        {"Folder",
         [](const std::string& root) {
             const std::string path = root + "/out.png";
             QDir().mkdir(QString::fromStdString(path));
             return path;
         },
         "папка"},
    };
    for (const InPlace& place : places) {
        SCOPED_TRACE(place.Name);
        ExportFolder folder;
        folder.AddPicture({"a.bmp", kA, Kind::Rgb24});
        folder.AddMap("m", {"a|0|0"});
        const std::string output = place.Make(folder.Root());
        const ExportFolder::Run run = folder.Export("m", output);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(place.Why), std::string::npos) << run.Err;
        // A message that another copy holds the output would send the user looking for the wrong
        // cause.
        EXPECT_EQ(run.Err.find("занят другой копией"), std::string::npos) << run.Err;
    }
}

// ---- The command line --------------------------------------------------------

TEST(ExportCommandLine, IsReadAsTyped) {
    using Kind = CommandLine::Kind;
    struct Typed {
        std::vector<std::string> Arguments;
        Kind What;
        int Percent;
        std::string Error;  // part of it
    };
    // The zoom may stand before or after the names, be joined by "=" and carry a "%". 10000 is
    // accepted while 0, 10001, a fraction and a negative number are not. A map name may begin with
    // a single dash, and --export and -h count only as the first argument.
    const Typed table[] = {
        {{}, Kind::Windows, 100, ""},
        {{"-platform", "offscreen"}, Kind::Windows, 100, ""},  // Qt's own, as before
        {{"--help"}, Kind::Help, 100, ""},
        {{"--export", "Европа", "e.png"}, Kind::Export, 100, ""},
        {{"--export", "Европа", "e.png", "--zoom", "50"}, Kind::Export, 50, ""},
        {{"--export", "--zoom=25%", "Европа", "e.png"}, Kind::Export, 25, ""},
        {{"--export", "-карта-", "e.png", "--zoom", "10000"}, Kind::Export, 10000, ""},
        {{"--export"}, Kind::Wrong, 100, "нужны карта и файл"},
        {{"--export", "Европа"}, Kind::Wrong, 100, "нужны карта и файл"},
        {{"--export", "Европа", "e.png", "лишнее"}, Kind::Wrong, 100, "лишний параметр лишнее"},
        {{"--export", "Европа", "e.png", "--zoom"}, Kind::Wrong, 100, "после --zoom"},
        {{"--export", "Европа", "e.png", "--zoom", "0"}, Kind::Wrong, 100, "масштаб «0»"},
        {{"--export", "Европа", "e.png", "--zoom", "10001"}, Kind::Wrong, 100, "масштаб «10001»"},
        {{"--export", "Европа", "e.png", "--zoom", "12.5"}, Kind::Wrong, 100, "масштаб «12.5»"},
        {{"--export", "Европа", "e.png", "--zoom", "-50"}, Kind::Wrong, 100, "масштаб «-50»"},
        {{"--export", "Европа", "e.png", "--size", "5"}, Kind::Wrong, 100, "неизвестный параметр --size"},
        {{"--export", "", "e.png"}, Kind::Wrong, 100, "имя карты пусто"},
        {{"-h"}, Kind::Help, 100, ""},
        {{"-style=fusion", "--reverse", "-display", ":5"}, Kind::Windows, 100, ""},
        {{"--bogus"}, Kind::Wrong, 100, "неизвестный параметр --bogus"},
        {{"-reverse=1"}, Kind::Wrong, 100, "неизвестный параметр -reverse=1"},
        {{"-platform"}, Kind::Wrong, 100, "после -platform нужно значение"},
        {{"Европа"}, Kind::Wrong, 100, "лишний параметр Европа"},
        {{"Европа", "--export", "e.png"}, Kind::Wrong, 100, "--export пишется первым"},
        {{"-platform", "offscreen", "--export", "Европа", "e.png"}, Kind::Wrong, 100, "--export пишется первым"},
        {{"-style", "fusion", "-h"}, Kind::Wrong, 100, "-h пишется первым"},
    };
    for (const Typed& typed : table) {
        std::string shown;
        for (const std::string& argument : typed.Arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = ReadCommandLine(typed.Arguments);
        EXPECT_EQ(line.What, typed.What);
        if (typed.What == Kind::Export) EXPECT_EQ(line.Export.Percent, typed.Percent);
        EXPECT_NE(line.Error.find(typed.Error), std::string::npos) << line.Error;
    }
    // Both the one-dash and the two-dash spelling are taken, and the value is kept whole, with
    // what follows the colon.
    const CommandLine qt = ReadCommandLine({"--platform", "offscreen:configfile=f.json", "-display", ":5"});
    EXPECT_EQ(qt.Platform, "offscreen:configfile=f.json");
    EXPECT_EQ(qt.Display, ":5");
}

TEST(ExportProgressLine, ShowsOnATerminalOnly) {
    ExportFolder folder;
    folder.AddPicture({"a.bmp", Pattern(40, 30, 1), Kind::Rgb24});
    folder.AddMap("m", {"a|0|0"});
    const std::string output = folder.Root() + "/out.png";
    // With 30 rows in bands of one there is a moment when exactly half is done, which the search
    // for 50% below relies on.
    const ExportFolder::Run quiet = folder.Export("m", output, 100, {1, 1, 0}, false);
    EXPECT_EQ(quiet.Err, "");
    const ExportFolder::Run shown = folder.Export("m", output, 100, {1, 1, 0}, true);
    EXPECT_EQ(shown.Status, 0);
    EXPECT_NE(shown.Err.find("\rЭкспорт: 50%"), std::string::npos) << shown.Err;
    // Each update starts with a carriage return and so overwrites the one before; the newline
    // comes only with the last, leaving the cursor on a fresh line.
    EXPECT_EQ(shown.Err.substr(shown.Err.size() - std::string("\rЭкспорт: 100%\n").size()), "\rЭкспорт: 100%\n");
}

// ---- The program itself, started as a user starts it ---------------------------

// The executable copied into a program folder of its own (its folder is
// where it finds maps), started with no display at all.
class ProgramCopy {
public:
    ProgramCopy() {
        const char* built = std::getenv("ZEMLEVID_PROGRAM");
        // With the variable unset, or the copy failed, ready_ stays false and the tests are
        // skipped.
        if (!built) return;
        program_ = folder_.Root() + "/zemlevid";
        ready_ = QFile::copy(built, QString::fromStdString(program_));
    }
    bool Ready() const { return ready_; }
    ExportFolder& Folder() { return folder_; }

    struct Result {
        int Status = -1;
        QString Out, Err;
    };
    Result Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A display inherited from whoever runs the tests would let the program open its windows,
        // and the cases without a display would prove nothing.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(program_), arguments);
        Result result;
        // A program still running after a minute gives the initial status -1, as a crash does;
        // neither can be mistaken for an exit code the tests expect.
        if (!process.waitForFinished(60000)) return result;
        result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Out = QString::fromUtf8(process.readAllStandardOutput());
        result.Err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    ExportFolder folder_;
    std::string program_;
    bool ready_ = false;
};

// What opens no window says so at once, with no display to be had.
TEST(ExportProgram, AWrongCommandLineOrNoDisplayIsToldAndEnds) {
    ProgramCopy program;
    if (!program.Ready()) GTEST_SKIP() << "ZEMLEVID_PROGRAM names no executable";
    program.Folder().AddPicture({"a.bmp", kA, Kind::Rgb24});
    program.Folder().AddMap("Европа", {"a|0|0"});
    const QString out = QString::fromStdString(program.Folder().Root() + "/e.png");
    struct Typed {
        QStringList Arguments;
        int Status;
        const char* Says;  // part of standard error (standard output for the usage)
        bool Usage;
    };
    // The map and picture are in order, so each refusal is due to the arguments or the absent
    // display. Wrong arguments bring the usage text along; a missing display gets one line without
    // it.
    const Typed table[] = {
        {{"-h"}, 0, "zemlevid --export КАРТА ФАЙЛ", true},
        {{"--bogus"}, 2, "неизвестный параметр --bogus", true},
        {{"Европа", "--export", out}, 2, "--export пишется первым", true},
        {{"-platform", "offscreen", "--export", "Европа", out}, 2, "--export пишется первым", true},
        {{}, 2, "нужен экран", false},
        {{"-platform", "xcb"}, 2, "нужен экран", false},
    };
    for (const Typed& typed : table) {
        SCOPED_TRACE(typed.Arguments.join(' ').toStdString());
        const ProgramCopy::Result run = program.Run(typed.Arguments);
        EXPECT_EQ(run.Status, typed.Status) << run.Err.toStdString();
        // Help that was asked for goes to standard output; complaints, with or without the usage,
        // go to standard error and leave standard output empty.
        const QString said = typed.Status == 0 ? run.Out : run.Err;
        EXPECT_TRUE(said.contains(QString::fromUtf8(typed.Says))) << said.toStdString();
        EXPECT_EQ(said.contains("Использование"), typed.Usage) << said.toStdString();
        if (typed.Status != 0) EXPECT_EQ(run.Out, "");
        if (!typed.Usage) EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();  // one line
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST(ExportProgram, RunsWithoutADisplay) {
    ProgramCopy program;
    if (!program.Ready()) GTEST_SKIP() << "ZEMLEVID_PROGRAM names no executable";
    program.Folder().AddPicture({"a.bmp", kA, Kind::Rgb24});
    program.Folder().AddMap("Европа", {"a|0|0", "пропала|3|3"});
    program.Folder().AddMap("Азия", {"a|-2|-2"});
    const QString root = QString::fromStdString(program.Folder().Root());

    const ProgramCopy::Result help = program.Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.contains("zemlevid --export КАРТА ФАЙЛ")) << help.Out.toStdString();

    const ProgramCopy::Result whole = program.Run({"--export", "азия", root + "/азия.bmp"});
    EXPECT_EQ(whole.Status, 0) << whole.Err.toStdString();
    EXPECT_EQ(whole.Err, "");  // no terminal here: no progress line either
    // The name is typed in small letters while the file is Азия.txt. The picture's place at (-2,
    // -2) leaves no margin: the result is just its 5 by 4.
    EXPECT_EQ(Read((root + "/азия.bmp").toStdString()).size(), QSize(5, 4));

    const ProgramCopy::Result part = program.Run({"--export", "Европа", root + "/e.png", "--zoom", "200"});
    EXPECT_EQ(part.Status, 1);
    EXPECT_TRUE(part.Err.contains("строка 2: нет файла изображения")) << part.Err.toStdString();
    // Named by the folder's real name, not by the handle the program holds it by.
    EXPECT_TRUE(part.Err.contains(root + "/img/пропала.bmp")) << part.Err.toStdString();
    EXPECT_FALSE(part.Err.contains("/proc/self/fd")) << part.Err.toStdString();
    // Twice the 5 by 4 of the one picture that reads; the missing one at (3, 3) does not widen the
    // result.
    EXPECT_EQ(Read((root + "/e.png").toStdString()).size(), QSize(10, 8));

    const ProgramCopy::Result wrong = program.Run({"--export", "Европа"});
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_TRUE(wrong.Err.contains("Использование")) << wrong.Err.toStdString();
    const ProgramCopy::Result missing = program.Run({"--export", "Африка", root + "/a.png"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_TRUE(missing.Err.contains("(" + root + "/Африка.txt)")) << missing.Err.toStdString();
    EXPECT_FALSE(QFile::exists(root + "/a.png"));
}

// ---- ImageMagick's layer merge, where it is installed ---------------------------

TEST(ExportAgainstImageMagick, SamePixelsAsItsLayerMerge) {
    const QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFile::exists(convert)) GTEST_SKIP() << "ImageMagick is not installed";
    ExportFolder folder;
    for (const PictureFile& picture : Usual()) folder.AddPicture(picture);
    std::vector<std::string> lines;
    QStringList arguments{"-background", "none"};
    for (const Line& line : Overlapping()) {
        lines.push_back(line.Text);
        const QString name = QString::fromStdString(line.Text.substr(0, line.Text.find('|')));
        // The + flag prints the sign for positive numbers as well, giving the form -page wants:
        // -3-2 for the first line, +0+0 for the second.
        arguments << "-page"
                  << QString::asprintf("%+lld%+lld", (long long)Coordinate(line.Text, 1), (long long)Coordinate(line.Text, 2))
                  << QString::fromStdString(folder.Root()) + "/img/" + name + ".bmp";
    }
    const QString theirs = QString::fromStdString(folder.Root()) + "/theirs.png";
    // The merge lays later layers over earlier ones on a canvas just large enough for them, the
    // same rules the export follows; +repage then drops the canvas offset.
    arguments << "-layers" << "merge" << "+repage" << theirs;
    ASSERT_EQ(QProcess::execute(convert, arguments), 0);
    folder.AddMap("m", lines);
    ASSERT_EQ(folder.Export("m", folder.Root() + "/ours.png").Status, 0);

    const QImage ours = Read(folder.Root() + "/ours.png"), other = Read(theirs.toStdString());
    // The loops below run over our size and read both pictures, so the sizes must agree first.
    ASSERT_EQ(ours.size(), other.size());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            // Transparent is transparent, whatever colour is stored under it.
            const QRgb a = ours.pixel(x, y), b = other.pixel(x, y);
            if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
            ASSERT_EQ(a, b) << "pixel (" << x << ", " << y << ")";
        }
}

}  // namespace
