// Cutting a whole page: the plan's arithmetic (grid or piece size, overlap,
// margins, names, places), and writing the pieces into the picture folder,
// asked about existing pictures, stopped or failing without leaving a
// half-written picture or a piece of a cut that did not finish.

#include "lib/paths.h"
#include "picture/pagecut.h"
#include "picture/picturefile.h"
#include "picture/picturepath.h"
#include "picture/scanpage.h"
#include "platform/text1251.h"
#include "scanfixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace scanfixtures;

namespace {

// A run of pixels along one axis. {3, 5} covers pixels 3 to 7, so the next run without overlap
// starts at 8.
struct Span {
    int Start, Length;
    friend bool operator==(const Span&, const Span&) = default;
};

// Columns and rows are listed apart, and the test pairs each row with each column to get the
// rectangles. A case with three columns and two rows therefore describes six pieces.
struct PlanCase {
    const char* Label;
    QSize Page;
    PageCutRequest Request;
    std::vector<Span> Columns;  // in the page
    std::vector<Span> Rows;
};

// Asks for a number of rows and columns and leaves the piece size at its defaults. The name is
// filled in because a plan without one is refused.
PageCutRequest Grid(int rows, int columns, int overlap = 0) {
    PageCutRequest request;
    request.Rows = rows, request.Columns = columns, request.Overlap = overlap, request.Name = "p";
    return request;
}

// The counterpart of Grid: the piece size is given and the numbers of rows and columns are left
// for the planner to work out.
PageCutRequest Sized(int width, int height, int overlap = 0) {
    PageCutRequest request;
    request.PieceWidth = width, request.PieceHeight = height, request.Overlap = overlap, request.Name = "p";
    return request;
}

// Takes the request by value and returns the changed copy, so it can wrap Grid or Sized inside a
// table. The margins are 64-bit, which lets a case pass one beyond 32 bits without narrowing it
// first.
PageCutRequest WithMargins(PageCutRequest request, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    request.LeftMargin = left, request.TopMargin = top, request.RightMargin = right, request.BottomMargin = bottom;
    return request;
}

class Plans : public testing::TestWithParam<PlanCase> {};

TEST_P(Plans, PlaceAndNameEveryPiece) {
    const PlanCase& c = GetParam();
    PagePlan plan;
    ASSERT_EQ(PlanPageCut(c.Page, c.Request, plan), PlanProblem::None);
    ASSERT_EQ(plan.Rows, int(c.Rows.size()));
    ASSERT_EQ(plan.Columns, int(c.Columns.size()));
    // These checks come first because the loops below index the expected spans by the plan's own
    // row and column numbers.
    ASSERT_EQ(plan.Pieces.size(), c.Rows.size() * c.Columns.size());
    // Offsets count from the first piece's corner, not the page's. With margins of 3 and 1, a
    // piece at (8, 1) in the page has the offset (5, 0).
    const QPoint first(c.Columns[0].Start, c.Rows[0].Start);
    for (const PlannedPiece& piece : plan.Pieces) {
        // Rows and columns in the plan are numbered from 1, as in the names, so one is taken off
        // to index the spans.
        const Span& column = c.Columns[size_t(piece.Column - 1)];
        const Span& row = c.Rows[size_t(piece.Row - 1)];
        EXPECT_EQ(piece.InPage, QRect(column.Start, row.Start, column.Length, row.Length))
            << "piece " << piece.Row << "-" << piece.Column;
        EXPECT_EQ(piece.Offset, piece.InPage.topLeft() - first);
        EXPECT_EQ(piece.Name, "p-" + std::to_string(piece.Row) + "-" + std::to_string(piece.Column));
    }
    // Row by row, left to right.
    for (size_t i = 0; i < plan.Pieces.size(); ++i) {
        // With three columns, index 4 is row 4 / 3 + 1 = 2 and column 4 % 3 + 1 = 2. The cutting
        // tests rely on this order when they name pieces by index.
        EXPECT_EQ(plan.Pieces[i].Row, int(i) / plan.Columns + 1);
        EXPECT_EQ(plan.Pieces[i].Column, int(i) % plan.Columns + 1);
    }
}

// For a grid, the length less the overlap is divided into steps whose ends round down, and each
// piece is its step plus the overlap. A width of 10 in 3 with overlap 2 has step ends 2, 5 and 8,
// giving lengths 4, 5 and 5. By size, each start moves on by the size less the overlap until a
// piece reaches the edge: width 4 with overlap 1 on 10 pixels starts at 0, 3 and 6, and no fourth
// piece follows.
const PlanCase kPlans[] = {
    {"grid that divides", {10, 6}, Grid(2, 2), {{0, 5}, {5, 5}}, {{0, 3}, {3, 3}}},
    // 7 rows in 2: the sizes differ by a pixel at most.
    {"grid that does not divide", {10, 7}, Grid(2, 3), {{0, 3}, {3, 3}, {6, 4}}, {{0, 3}, {3, 4}}},
    // Neighbours share exactly the overlap; the first and last reach the edges.
    {"grid with overlap", {10, 9}, Grid(2, 3, 2), {{0, 4}, {2, 5}, {5, 5}}, {{0, 5}, {3, 6}}},
    {"grid inside margins", {20, 10}, WithMargins(Grid(1, 3), 3, 1, 2, 4), {{3, 5}, {8, 5}, {13, 5}}, {{1, 5}}},
    {"margins below zero cut nothing", {8, 4}, WithMargins(Grid(1, 2), -5, -1, 0, -7), {{0, 4}, {4, 4}}, {{0, 4}}},
    // By piece size the last column and row are what is left.
    {"size that does not divide", {10, 7}, Sized(4, 3), {{0, 4}, {4, 4}, {8, 2}}, {{0, 3}, {3, 3}, {6, 1}}},
    {"size that divides, with overlap", {10, 7}, Sized(4, 3, 1), {{0, 4}, {3, 4}, {6, 4}}, {{0, 3}, {2, 3}, {4, 3}}},
    {"size with overlap, the last cut", {11, 5}, Sized(4, 5, 1), {{0, 4}, {3, 4}, {6, 4}, {9, 2}}, {{0, 5}}},
    {"size larger than the page", {10, 7}, Sized(40, 30, 5), {{0, 10}}, {{0, 7}}},
    {"size inside margins", {30, 12}, WithMargins(Sized(10, 5), 5, 2, 5, 0), {{5, 10}, {15, 10}}, {{2, 5}, {7, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Plans, testing::ValuesIn(kPlans), [](const auto& info) {
    std::string name = info.param.Label;
    // A test's name may hold only letters, digits and underscores, while the labels have spaces
    // and commas. The cast is needed because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Over many shapes: every pixel of the area is in a piece, no piece leaves
// the area, and neighbours share exactly the overlap.
TEST(PagePlan, PiecesCoverTheAreaAndShareExactlyTheOverlap) {
    // The pages include a single pixel and a strip three pixels high, where rounding and overlap
    // have the least room.
    for (const QSize page : {QSize(1, 1), QSize(7, 5), QSize(100, 37), QSize(257, 3)})
        for (int rows = 1; rows <= 4; ++rows)
            for (int columns = 1; columns <= 5; ++columns)
                for (int overlap = 0; overlap <= 3; ++overlap)
                    for (bool bySize : {false, true}) {
                        // By size, the loop counters become piece dimensions: rows 2 and columns 3
                        // ask for pieces 6 wide and 6 high.
                        PageCutRequest request = bySize ? Sized(rows * 3, columns * 2, overlap) : Grid(rows, columns, overlap);
                        PagePlan plan;
                        // Some combinations cannot be cut, such as an overlap of 2 with pieces 2
                        // high. They are passed over here, as the refusals have a test of their
                        // own.
                        if (PlanPageCut(page, request, plan) != PlanProblem::None) continue;
                        SCOPED_TRACE(std::to_string(page.width()) + "x" + std::to_string(page.height()) + " " +
                                     std::to_string(rows) + "/" + std::to_string(columns) + " overlap " +
                                     std::to_string(overlap) + (bySize ? " by size" : " by grid"));
                        // One counter for each pixel of the page. No margins are set, so the area
                        // is the whole page and no counter may stay at 0.
                        std::vector<int> covered(size_t(page.width() * page.height()));
                        for (const PlannedPiece& piece : plan.Pieces) {
                            // Must hold before the loops below, which turn the piece's coordinates
                            // into indexes of the counters.
                            ASSERT_TRUE(plan.Area.contains(piece.InPage));
                            for (int y = piece.InPage.top(); y <= piece.InPage.bottom(); ++y)
                                for (int x = piece.InPage.left(); x <= piece.InPage.right(); ++x)
                                    ++covered[size_t(y * page.width() + x)];
                        }
                        // Only zeros are looked for, since a pixel in an overlap is rightly
                        // counted more than once.
                        ASSERT_EQ(std::count(covered.begin(), covered.end(), 0), 0);
                        for (size_t i = 0; i + 1 < plan.Pieces.size(); ++i) {
                            const PlannedPiece& a = plan.Pieces[i];
                            const PlannedPiece& b = plan.Pieces[i + 1];
                            // QRect's right() is the last column inside, hence the + 1. Pieces {0,
                            // 4} and {2, 5} give 3 + 1 - 2 = 2. The row check leaves out the step
                            // from the end of one row to the start of the next.
                            if (a.Row == b.Row) ASSERT_EQ(a.InPage.right() + 1 - b.InPage.left(), overlap);
                        }
                        // Pieces are stored row by row, so the one below lies exactly one row's
                        // length further on. The last row has none below and ends the loop.
                        for (size_t i = 0; i + size_t(plan.Columns) < plan.Pieces.size(); ++i) {
                            const PlannedPiece& a = plan.Pieces[i];
                            const PlannedPiece& below = plan.Pieces[i + size_t(plan.Columns)];
                            ASSERT_EQ(a.InPage.bottom() + 1 - below.InPage.top(), overlap);
                        }
                    }
}

TEST(PagePlan, RefusesWhatCannotBeCut) {
    struct Case {
        const char* Label;
        QSize Page;
        PageCutRequest Request;
        PlanProblem Expected;
    };
    // A request that is good except for its name, so the refusal can only come from that.
    PageCutRequest unnamed = Grid(2, 2);
    unnamed.Name.clear();
    // Margins of 6 and 4 use up all 10 pixels. Overlap 9 leaves 1 pixel to share between two
    // steps, and overlap 4 on pieces of 4 leaves no step at all. 101 by 100 makes 10,100 pieces,
    // and 20,000 pixels in twos make 10,000 a side. The last case is one piece of 280 million
    // pixels.
    const Case cases[] = {
        {"no name", {10, 10}, unnamed, PlanProblem::NoName},
        {"margins as wide as the page", {10, 10}, WithMargins(Grid(1, 1), 6, 0, 4, 0), PlanProblem::NoArea},
        {"margins beyond 32 bits", {10, 10}, WithMargins(Grid(1, 1), 0, int64_t(1) << 40, 0, 0), PlanProblem::NoArea},
        {"no grid and no size", {10, 10}, Grid(0, 3), PlanProblem::BadGrid},
        {"overlap below zero", {10, 10}, Grid(2, 2, -1), PlanProblem::BadOverlap},
        {"overlap leaving no step", {10, 10}, Grid(2, 2, 9), PlanProblem::BadOverlap},
        {"overlap as large as a piece", {10, 10}, Sized(4, 4, 4), PlanProblem::BadOverlap},
        {"too many pieces", {1000, 1000}, Grid(101, 100), PlanProblem::TooManyPieces},
        {"too many pieces by size", {20000, 20000}, Sized(2, 2), PlanProblem::TooManyPieces},
        {"a piece too large to cut", {14000, 20000}, Grid(1, 1), PlanProblem::PieceTooLarge},
    };
    for (const Case& c : cases) {
        PagePlan plan;
        EXPECT_EQ(PlanPageCut(c.Page, c.Request, plan), c.Expected) << c.Label;
        // A refused plan holds no pieces, so a caller that went on regardless would find nothing
        // to cut.
        EXPECT_TRUE(plan.Pieces.empty()) << c.Label;
        EXPECT_FALSE(PlanProblemText(c.Expected).empty()) << c.Label;
    }
}

// ---- Writing the pieces.

class PageCut : public testing::Test {
protected:
    // The pieces go into the img folder, and the tests also put files there themselves before any
    // cut, so it has to exist first.
    void SetUp() override { QDir().mkpath(QString::fromStdString(ToUtf8(folder_.File("img")))); }

    // Takes the name as UTF-8, the way the tests spell it, and returns a path in the program's own
    // text encoding. Calls to Qt need it turned back with ToUtf8.
    std::string Img(const std::string& utf8Name) const { return folder_.File(Text1251("img/") + FromUtf8(utf8Name)); }

    // The page's file and the plan of a 2 × 3 cut with a 4-pixel overlap.
    std::unique_ptr<ScanPage> OpenPage(const std::function<void(const std::string&)>& write, PagePlan& plan) {
        // The page lies outside img, so it is not counted among the pieces. It has no extension
        // whatever its format, so the reader cannot go by the name.
        const std::string path = folder_.File("page");
        write(ToUtf8(path));
        ScanProblem problem = ScanProblem::None;
        auto page = ScanPage::Open(path, problem);
        EXPECT_TRUE(page) << ScanProblemText(problem);
        PageCutRequest request = Grid(2, 3, 4);
        request.Name = Text1251("скан");
        EXPECT_EQ(PlanPageCut(page->Size(), request, plan), PlanProblem::None);
        return page;
    }

    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        // Hidden and system entries and folders are listed too, so that a temporary file left
        // behind shows up whatever its attributes.
        for (const QString& name : QDir(QString::fromStdString(ToUtf8(folder_.File("img"))))
                                       .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }

    TempProgramFolder folder_;
};

void WritePng(const std::string& path) { Pattern(90, 50).save(QString::fromStdString(path), "PNG"); }

// Every format's reader goes on down the page a row of pieces at a time;
// each piece is what a region of the page gives, as a 24-bit BMP.
TEST_F(PageCut, WritesEveryPieceAsThePageHasIt) {
    // The same cut is made from PNG, baseline and progressive JPEG, interlaced PNG, LZW-packed
    // TIFF and BMP, since these store their rows in different ways.
    const std::function<void(const std::string&)> writers[] = {
        WritePng,
        [](const std::string& p) { WriteJpeg(Photo(90, 50), JpegKind::Baseline, p); },
        [](const std::string& p) { WriteJpeg(Photo(90, 50), JpegKind::Progressive, p); },
        [](const std::string& p) { WriteInterlacedPng(Pattern(90, 50), p); },
        [](const std::string& p) { WriteTiff(Pattern(90, 50), {false, 3, 0, COMPRESSION_LZW}, p); },
        [](const std::string& p) { Pattern(90, 50).save(QString::fromStdString(p), "BMP"); },
    };
    for (const auto& write : writers) {
        PagePlan plan;
        const auto page = OpenPage(write, plan);
        std::vector<size_t> told;
        // The progress function gets the number of pieces done and the total, and returning true
        // lets the cut go on.
        const PageCutOutcome outcome = CutPage(*page, plan, ExistingPictures::Replace, [&](size_t done, size_t total) {
            EXPECT_EQ(total, 6u);
            told.push_back(done);
            return true;
        });
        ASSERT_EQ(outcome.Result, PageCutOutcome::End::Done);
        EXPECT_EQ(outcome.Written, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
        // The last call comes before the sixth piece is counted, so it says 5 and not 6.
        EXPECT_EQ(told.back(), 5u);

        ScanProblem problem = ScanProblem::None;
        // The expected pixels come from a page opened anew, so they do not depend on where the cut
        // left the first reader.
        const auto fresh = ScanPage::Open(folder_.File("page"), problem);
        for (const PlannedPiece& piece : plan.Pieces) {
            const std::string path = PicturePath(piece.Name);
            const std::string bytes = ReadBytes(path);
            // 54 bytes are the BMP headers, so there must be pixels after them. The check also
            // makes reading byte 28, the low byte of the bit count, valid.
            ASSERT_GT(bytes.size(), 54u) << ToUtf8(piece.Name);
            EXPECT_EQ(bytes[28], 24) << "24 bits a pixel";
            QImage written, expected;
            ASSERT_TRUE(LoadPictureFile(path, written));
            ASSERT_EQ(fresh->Region(piece.InPage, expected), ScanProblem::None);
            // QImage takes images of different formats for unequal even when they look the same,
            // so the written piece is converted first.
            EXPECT_EQ(written.convertToFormat(QImage::Format_RGB888), expected) << ToUtf8(piece.Name);
        }
        EXPECT_EQ(FolderNames().size(), 6u);  // nothing beside the pieces
    }
}

TEST_F(PageCut, ExistingPicturesAreFoundWhateverTheirCaseAndKeptOrReplacedAsAsked) {
    PagePlan plan;
    const auto page = OpenPage(WritePng, plan);
    const std::string other = "not this piece";
    // These bytes are no picture. If they are still there the file was kept, and if the file loads
    // as a picture it was replaced.
    WriteBytes(Img("СКАН-1-2.bmp"), other);
    WriteBytes(Img("скан-2-3.bmp"), other);
    // Index 1 is row 1, column 2, and index 5 is row 2, column 3. The first is found although its
    // file name is in capitals.
    ASSERT_EQ(ExistingPieces(plan), (std::vector<size_t>{1, 5}));

    PageCutOutcome kept = CutPage(*page, plan, ExistingPictures::Keep);
    ASSERT_EQ(kept.Result, PageCutOutcome::End::Done);
    EXPECT_EQ(kept.Written, (std::vector<size_t>{0, 2, 3, 4}));
    EXPECT_EQ(kept.Kept, (std::vector<size_t>{1, 5}));
    EXPECT_EQ(ReadBytes(Img("СКАН-1-2.bmp")), other);
    EXPECT_EQ(ReadBytes(Img("скан-2-3.bmp")), other);

    // The same open page is cut a second time, so its reader must be able to start from the top
    // again after going down to the last row.
    PageCutOutcome replaced = CutPage(*page, plan, ExistingPictures::Replace);
    ASSERT_EQ(replaced.Result, PageCutOutcome::End::Done);
    EXPECT_EQ(replaced.Written.size(), 6u);
    QImage piece;
    EXPECT_TRUE(LoadPictureFile(Img("СКАН-1-2.bmp"), piece));  // the piece went where the picture was
    EXPECT_EQ(piece.size(), plan.Pieces[1].InPage.size());
    EXPECT_EQ(FolderNames().size(), 6u);  // no second picture beside it in another case
}

// Stopped after some pieces: the pictures the cut made are gone, the one
// it replaced is a whole picture, and no temporary file is left.
TEST_F(PageCut, AStopLeavesNothingHalfDone) {
    PagePlan plan;
    const auto page = OpenPage(WritePng, plan);
    const std::string other = "an older picture";
    WriteBytes(Img("скан-1-1.bmp"), other);
    // The function answers true for 0 to 3 pieces done and false at 4. By then the whole first row
    // and the first piece of the second are finished.
    const PageCutOutcome outcome =
        CutPage(*page, plan, ExistingPictures::Replace, [](size_t done, size_t) { return done < 4; });
    EXPECT_EQ(outcome.Result, PageCutOutcome::End::Stopped);
    // Nothing is reported as written, even though the replaced picture stays in the folder.
    EXPECT_TRUE(outcome.Written.empty());
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"скан-1-1.bmp"}));
    QImage replaced;
    // The older contents would not load, so a picture that loads is the new piece. It stays
    // because its old contents cannot be brought back, while the pieces with new names are
    // removed.
    EXPECT_TRUE(LoadPictureFile(Img("скан-1-1.bmp"), replaced));
}

TEST_F(PageCut, APieceThatCannotBeWrittenEndsTheCutAndSaysWhich) {
    PagePlan plan;
    const auto page = OpenPage(WritePng, plan);
    QDir().mkpath(QString::fromStdString(ToUtf8(Img("скан-2-1.bmp"))));  // a folder in its place
    // The folder stands where the fourth piece should go, so the three pieces of the first row
    // come before it in the plan.
    const PageCutOutcome outcome = CutPage(*page, plan, ExistingPictures::Replace);
    EXPECT_EQ(outcome.Result, PageCutOutcome::End::WriteFailed);
    EXPECT_EQ(ToUtf8(ExtractName(outcome.Path)), "скан-2-1.bmp");
    // Only the folder that was there beforehand is left: the pieces written before the failure are
    // taken away again.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"скан-2-1.bmp"}));
}

TEST_F(PageCut, APageDamagedBelowItsHeaderEndsTheCutAndSaysWhy) {
    PagePlan plan;
    const auto page = OpenPage(
        [](const std::string& p) {
            WriteJpeg(Photo(90, 50), JpegKind::Baseline, p);
            // Seven tenths of the bytes leave the header whole, so opening and planning in
            // OpenPage still succeed. The damage is met only when the cut reads the rows.
            Put(p, Bytes(p).substr(0, Bytes(p).size() * 7 / 10));
        },
        plan);
    const PageCutOutcome outcome = CutPage(*page, plan, ExistingPictures::Replace);
    EXPECT_EQ(outcome.Result, PageCutOutcome::End::ReadFailed);
    EXPECT_EQ(outcome.Problem, ScanProblem::Damaged);
    // Pieces from the undamaged upper part must not stay either, as the cut did not finish.
    EXPECT_TRUE(FolderNames().empty());
}

// A row of pieces too large to hold as one band is read piece by piece; a
// piece kept as it is then is not read at all. The page: an 8-bit BMP of
// 30,000 × 2,000, its rows left as holes in the file (palette colour 0)
// but for a mark in the last ten columns.
TEST_F(PageCut, PiecesTooLargeForOneBandAreReadOneByOne) {
    const int width = 30000, height = 2000;
    const std::string path = folder_.File("page.bmp");
    // The file header, the info header and a palette of 256 four-byte colours, 1078 bytes
    // together. Fields not set below stay 0.
    std::string head(14 + 40 + 256 * 4, '\0');
    // Writes a number low byte first, as BMP stores it, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) head[at + size_t(k)] = char(v >> (8 * k));
    };
    head[0] = 'B', head[1] = 'M';
    // Offset 10 says where the pixels begin, here straight after the palette.
    put32(10, uint32_t(head.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height means that the rows are stored from the bottom up, which the seek below
    // has to follow.
    put32(22, uint32_t(height));
    head[26] = 1, head[28] = 8;
    // Entry i is the grey with i in each channel, so a pixel's index is also its grey level. Entry
    // 0 is black, the colour the holes read as.
    for (int i = 0; i < 256; ++i) put32(54 + size_t(i) * 4, uint32_t(i * 0x010101));
    {
        std::FILE* file = std::fopen(ToUtf8(path).c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), file);
        // Bottom-up rows: row y of the page is stored row height - 1 - y.
        for (int y = 0; y < height; y += 100) {
            // BMP rows are padded to a multiple of 4 bytes, and 30,000 already is one, so the
            // width serves as the row length. Page row 100 is stored as row 1899.
            std::fseek(file, long(head.size()) + long(height - 1 - y) * width + width - 10, SEEK_SET);
            // The added 1 keeps the mark in row 0 apart from the holes. Rows 0 to 1900 get the
            // values 1 to 20.
            const std::string mark(10, char(y / 100 + 1));
            std::fwrite(mark.data(), 1, mark.size(), file);
        }
        std::fseek(file, long(head.size()) + long(width) * height - 1, SEEK_SET);
        std::fputc(0, file);
        std::fclose(file);
    }
    ScanProblem problem = ScanProblem::None;
    const auto page = ScanPage::Open(path, problem);
    ASSERT_TRUE(page) << ScanProblemText(problem);
    // A piece width of 29,990 leaves a second column of exactly the ten marked pixels, so one
    // piece is nearly the whole page and the other very small.
    PageCutRequest request = Sized(width - 10, height);
    request.Name = "wide";
    PagePlan plan;
    ASSERT_EQ(PlanPageCut(page->Size(), request, plan), PlanProblem::None);
    ASSERT_EQ(plan.Pieces.size(), 2u);
    // The large first piece already exists and is to be kept, so only the narrow one needs
    // reading.
    WriteBytes(Img("wide-1-1.bmp"), "kept");

    const PageCutOutcome outcome = CutPage(*page, plan, ExistingPictures::Keep);
    ASSERT_EQ(outcome.Result, PageCutOutcome::End::Done);
    EXPECT_EQ(outcome.Kept, std::vector<size_t>{0});
    EXPECT_EQ(ReadBytes(Img("wide-1-1.bmp")), "kept");
    QImage piece;
    ASSERT_TRUE(LoadPictureFile(Img("wide-1-2.bmp"), piece));
    ASSERT_EQ(piece.size(), QSize(10, height));
    for (int y = 0; y < height; ++y) {
        // Row 300 must be grey 4 and row 301 black. Since each mark has its own value, a piece
        // read from the wrong rows would show.
        const int grey = y % 100 == 0 ? y / 100 + 1 : 0;
        ASSERT_EQ(piece.pixel(y % 10, y), qRgb(grey, grey, grey)) << "row " << y;
    }
}

}  // namespace
