// Aligning pieces by their pixels: pieces cut from one made-up sheet, put
// down off their place, found again; and the refusals a person must hear
// instead of a jump to a wrong place.

#include "align/alignment.h"
#include "align/gridsteps.h"
#include "align/pairmeasure.h"
#include "align/neighbourpairs.h"
#include "align/positionsolver.h"
#include "align/picturegrey.h"
#include "picture/bmpfilewriter.h"
#include "bmpclaims.h"
#include "support/testsupport.h"
#include "support/texturedsheet.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

void PrintTo(const QPoint& p, std::ostream* out) { *out << "(" << p.x() << ", " << p.y() << ")"; }

namespace {

QImage Sheet(int width, int height, unsigned seed) { return TexturedSheet(width, height, seed); }

// Stripes that repeat every period pixels across and down: every whole
// period of offset shows the same pixels.
QImage Repeated(int width, int height, int period) {
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = 128 + 60 * std::sin(2 * M_PI * x / period) + 50 * std::cos(2 * M_PI * y / period);
            sheet.setPixel(x, y, qRgb(int(v), int(v), int(v)));
        }
    return sheet;
}

// A scan of the same part: brighter or darker by gain, with noise.
QImage Rescanned(const QImage& piece, double gain, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0.0, noise);
    QImage scan = piece.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x) {
            const QRgb p = scan.pixel(x, y);
            auto channel = [&](int c) { return std::clamp(int(std::lround(c * gain + grain(random))), 0, 255); };
            scan.setPixel(x, y, qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p))));
        }
    return scan;
}

class Pieces {
public:
    // A piece cut from sheet at cut, lying at (x, y) on the map.
    AlignPiece Add(const QImage& sheet, QRect cut, int x, int y) { return Put(sheet.copy(cut), x, y); }
    AlignPiece Put(const QImage& picture, int x, int y) {
        const std::string path = dir_.path().toStdString() + "/piece" + std::to_string(count_++) + ".bmp";
        EXPECT_TRUE(WriteBmpFile(picture.convertToFormat(QImage::Format_RGB888), path));
        return {path, x, y};
    }
    std::string Broken() {
        const std::string path = dir_.path().toStdString() + "/broken" + std::to_string(count_++) + ".bmp";
        WriteBytes(path, "BM this is no picture");
        return path;
    }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

struct PairCase {
    const char* Name;
    QRect Moving;  // the piece aligned, cut from the sheet at this place
    QPoint Dropped;  // where it lies now, off its place
    bool Repeating = false;  // cut from stripes that repeat, not from a sheet
    double Gain = 1.0;  // the moving piece rescanned brighter or darker
    double Noise = 0.0;
    AlignReason Reason;
    bool ComesHome;  // ends at Moving's place (else stays where dropped)
};

class AlignPair : public ::testing::TestWithParam<PairCase> {};

// The neighbour lies at its place, cut at (0, 0, 128, 128).
TEST_P(AlignPair, FindsItsPlaceOrSaysWhyNot) {
    const PairCase& c = GetParam();
    const QImage sheet = c.Repeating ? Repeated(400, 300, 16) : Sheet(400, 300, 7);
    Pieces pieces;
    QImage moving = sheet.copy(c.Moving);
    if (c.Gain != 1.0 || c.Noise > 0) moving = Rescanned(moving, c.Gain, c.Noise, 3);
    const std::vector<AlignPiece> map{pieces.Add(sheet, {0, 0, 128, 128}, 0, 0),
                                      pieces.Put(moving, c.Dropped.x(), c.Dropped.y())};
    const AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
    EXPECT_EQ(aligned.Reason, c.Reason) << DescribeReason(aligned.Reason);
    const QPoint want = c.ComesHome ? c.Moving.topLeft() : c.Dropped;
    EXPECT_EQ(QPoint(aligned.X, aligned.Y), want);
    EXPECT_EQ(aligned.Moved, want != c.Dropped);
    if (c.Reason == AlignReason::Aligned) EXPECT_GT(aligned.Confidence, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignPair,
    ::testing::Values(
        PairCase{"OverlapRight", {112, 0, 128, 128}, {121, -5}, false, 1.0, 0.0, AlignReason::Aligned, true},
        PairCase{"OverlapBelowDroppedAsASeam", {6, 100, 128, 128}, {-10, 131}, false, 1.0, 0.0, AlignReason::Aligned, true},
        PairCase{"EdgeToEdgeRight", {128, 0, 128, 128}, {137, 6}, false, 1.0, 0.0, AlignReason::Aligned, true},
        PairCase{"EdgeToEdgeBelowDroppedOverlapping", {0, 128, 128, 128}, {-12, 100}, false, 1.0, 0.0, AlignReason::Aligned, true},
        PairCase{"UnrelatedPieceNearby", {250, 160, 128, 128}, {131, 3}, false, 1.0, 0.0, AlignReason::Weak, false},
        PairCase{"AlreadyInPlace", {112, 0, 128, 128}, {112, 0}, false, 1.0, 0.0, AlignReason::Aligned, true},
        PairCase{"BrighterAndNoisyOverlap", {100, 20, 128, 128}, {80, 45}, false, 1.05, 3.0, AlignReason::Aligned, true},
        PairCase{"DarkerAndNoisySeam", {128, 8, 128, 128}, {150, 2}, false, 0.95, 3.0, AlignReason::Aligned, true},
        PairCase{"NoNeighbourWithinReach", {128, 0, 128, 128}, {300, 0}, false, 1.0, 0.0, AlignReason::NoNeighbour, false},
        PairCase{"RepeatedPattern", {64, 0, 128, 128}, {70, 3}, true, 1.0, 0.0, AlignReason::Ambiguous, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.Name); });

// Overlaps searched on the strips reduced first (by 4 where the strips
// are large, by 2 where middling), refined at full size: the place found is
// exact, including where the overlap is longer than a strip is read.
TEST(AlignToNeighbours, ReducedFirstThenExactAtFullSize) {
    const QImage sheet = Sheet(2000, 700, 17);
    const struct {
        const char* Name;
        QRect Still, Moving;
        QPoint Dropped;
    } cases[] = {{"longer than a strip", {0, 0, 1400, 300}, {200, 3, 1400, 300}, {217, -8}},
                 {"large: by 4", {0, 0, 600, 600}, {300, 40, 600, 600}, {318, 22}},
                 {"middling: by 2", {0, 0, 300, 300}, {150, 10, 300, 300}, {160, 0}}};
    for (const auto& c : cases) {
        Pieces pieces;
        const std::vector<AlignPiece> map{
            pieces.Put(Rescanned(sheet.copy(c.Still), 1.02, 2.0, 1), c.Still.x(), c.Still.y()),
            pieces.Put(Rescanned(sheet.copy(c.Moving), 0.97, 2.0, 2), c.Dropped.x(), c.Dropped.y())};
        const AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
        EXPECT_EQ(aligned.Reason, AlignReason::Aligned) << c.Name << ": " << DescribeReason(aligned.Reason);
        EXPECT_EQ(QPoint(aligned.X, aligned.Y), c.Moving.topLeft()) << c.Name;
    }
}

TEST(AlignToNeighbours, AFlatNeighbourhoodIsToldAsSuch) {
    QImage grey(128, 128, QImage::Format_RGB32);
    grey.fill(qRgb(90, 120, 200));
    Pieces pieces;
    const std::vector<AlignPiece> map{pieces.Put(grey, 0, 0), pieces.Put(grey, 110, 4)};
    const AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
    EXPECT_EQ(aligned.Reason, AlignReason::Flat);
    EXPECT_FALSE(aligned.Moved);
}

TEST(AlignToNeighbours, ANeighbourThatCannotBeReadIsNamed) {
    const QImage sheet = Sheet(300, 200, 11);
    Pieces pieces;
    const std::string broken = pieces.Broken();
    // Its size as the map view knows it; the file says nothing.
    std::vector<AlignPiece> map{{broken, 0, 0, 128, 128}, pieces.Add(sheet, {112, 0, 128, 128}, 118, 2)};
    AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
    EXPECT_EQ(aligned.Reason, AlignReason::NeighbourUnreadable);
    EXPECT_EQ(aligned.Detail, broken);
    EXPECT_EQ(QPoint(aligned.X, aligned.Y), QPoint(118, 2));

    // Its own file unreadable: it stays, and says so.
    aligned = AlignToNeighbours(map, 0, AlignOptions{});
    EXPECT_EQ(aligned.Reason, AlignReason::Unreadable);
    EXPECT_FALSE(aligned.Moved);
}

TEST(AlignToNeighbours, NeighboursOnEverySideAgreeOnOnePlace) {
    const QImage sheet = Sheet(400, 300, 5);
    Pieces pieces;
    // The middle piece overlaps the left one and meets the one below edge to edge.
    const std::vector<AlignPiece> map{pieces.Add(sheet, {0, 50, 128, 128}, 0, 50),
                                      pieces.Add(sheet, {116, 40, 128, 128}, 130, 30),
                                      pieces.Add(sheet, {110, 168, 128, 128}, 110, 168)};
    const AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
    EXPECT_EQ(aligned.Reason, AlignReason::Aligned);
    EXPECT_EQ(QPoint(aligned.X, aligned.Y), QPoint(116, 40));
}

// A soft picture (nothing finer than 16 px, as a small photograph of the
// earth is), each piece rescanned with grain: an edge line holds little more
// than the grain, yet the seam is found on every side.
TEST(AlignToNeighbours, ASoftPictureMeetsItsNeighbourOnEverySide) {
    SheetTexture soft;
    soft.FinestScale = 8;
    soft.PixelsPerStroke = 0;
    const QImage sheet = TexturedSheet(800, 800, 31, soft);
    const QRect still(270, 270, 256, 256);
    const struct {
        const char* Name;
        QRect Moving;
        QPoint Dropped;
    } cases[] = {{"right", {526, 250, 256, 256}, {539, 240}},
                 {"below", {300, 526, 256, 256}, {285, 534}},
                 {"left", {14, 285, 256, 256}, {1, 300}},
                 {"above", {250, 14, 256, 256}, {260, 8}}};
    for (const auto& c : cases) {
        Pieces pieces;
        const std::vector<AlignPiece> map{
            pieces.Put(Rescanned(sheet.copy(still), 1.03, 2.0, 5), still.x(), still.y()),
            pieces.Put(Rescanned(sheet.copy(c.Moving), 0.97, 2.0, 6), c.Dropped.x(), c.Dropped.y())};
        const AlignedPiece aligned = AlignToNeighbours(map, 1, AlignOptions{});
        EXPECT_EQ(aligned.Reason, AlignReason::Aligned) << c.Name << ": " << DescribeReason(aligned.Reason);
        EXPECT_EQ(QPoint(aligned.X, aligned.Y), c.Moving.topLeft()) << c.Name;
    }
}

// A grid of pieces cut from one sheet, every one but the held one dropped
// off its place.
struct Grid {
    std::vector<AlignPiece> Map;
    std::vector<QPoint> Home;
};

Grid CutGrid(Pieces& pieces, const QImage& sheet, int side, int step, int columns, int rows, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> off(-20, 20);
    Grid grid;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QPoint home(c * step, r * step);
            const QPoint dropped = grid.Map.empty() ? home : home + QPoint(off(random), off(random));
            grid.Map.push_back(pieces.Add(sheet, {home.x(), home.y(), side, side}, dropped.x(), dropped.y()));
            grid.Home.push_back(home);
        }
    return grid;
}

struct GridCase {
    const char* Name;
    int Step;  // side minus overlap; the side for pieces edge to edge
    int Fixed;
};

class AlignWholeMap : public ::testing::TestWithParam<GridCase> {};

TEST_P(AlignWholeMap, EveryPieceGoesHome) {
    const GridCase& c = GetParam();
    const QImage sheet = Sheet(480, 480, 21);
    Pieces pieces;
    Grid grid = CutGrid(pieces, sheet, 160, c.Step, 3, 3, 4);
    // The held piece is where it belongs; the first one is dropped too then.
    if (c.Fixed > 0) {
        grid.Map[size_t(c.Fixed)].X = grid.Home[size_t(c.Fixed)].x();
        grid.Map[size_t(c.Fixed)].Y = grid.Home[size_t(c.Fixed)].y();
        grid.Map[0].X += 9, grid.Map[0].Y -= 7;
    }
    AlignOptions options;
    options.Fixed = c.Fixed;
    const AlignResult result = AlignMap(grid.Map, options);
    ASSERT_EQ(result.Pieces.size(), grid.Map.size());
    EXPECT_FALSE(result.Cancelled);
    for (size_t i = 0; i < grid.Map.size(); ++i) {
        const AlignedPiece& p = result.Pieces[i];
        EXPECT_EQ(QPoint(p.X, p.Y), grid.Home[i]) << "piece " << i << ": " << DescribeReason(p.Reason);
        EXPECT_EQ(p.Reason, int(i) == std::max(c.Fixed, 0) ? AlignReason::Held : AlignReason::Aligned) << "piece " << i;
        EXPECT_EQ(p.Moved, QPoint(grid.Map[i].X, grid.Map[i].Y) != grid.Home[i]) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignWholeMap,
                         ::testing::Values(GridCase{"Overlapping", 140, -1}, GridCase{"EdgeToEdge", 160, -1},
                                           GridCase{"HeldInTheMiddle", 140, 4}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.Name); });

TEST(AlignWholeMap, NeighboursDroppedApartAreStillFound) {
    // Three pieces edge to edge in a row: the middle one dropped 60 px to
    // the left, the last 60 px to the right, so the two lie 120 px apart,
    // each within the radius of its place.
    const QImage sheet = Sheet(480, 160, 23);
    Pieces pieces;
    const std::vector<AlignPiece> map{pieces.Add(sheet, {0, 0, 160, 160}, 0, 0),
                                      pieces.Add(sheet, {160, 0, 160, 160}, 100, 5),
                                      pieces.Add(sheet, {320, 0, 160, 160}, 380, -4)};
    const AlignResult result = AlignMap(map, AlignOptions{});
    for (int i : {1, 2}) {
        EXPECT_EQ(result.Pieces[size_t(i)].Reason, AlignReason::Aligned) << "piece " << i;
        EXPECT_EQ(QPoint(result.Pieces[size_t(i)].X, result.Pieces[size_t(i)].Y), QPoint(160 * i, 0)) << "piece " << i;
    }
}

TEST(AlignWholeMap, SoftPiecesCutOnAGridGoHome) {
    // Seams of a soft picture, some too weak to be found on their own
    // among all the offsets within reach; the grid the sure ones form
    // places the rest.
    SheetTexture soft;
    soft.FinestScale = 8;
    soft.PixelsPerStroke = 0;
    const QImage sheet = TexturedSheet(640, 640, 41, soft);
    Pieces pieces;
    std::mt19937 random(6);
    std::uniform_int_distribution<int> off(-30, 30);
    std::vector<AlignPiece> map;
    std::vector<QPoint> home;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            home.emplace_back(160 * c, 160 * r);
            const QPoint at = map.empty() ? home.back() : home.back() + QPoint(off(random), off(random));
            const QImage scan = Rescanned(sheet.copy(home.back().x(), home.back().y(), 160, 160), 0.96 + 0.005 * (r * 4 + c), 2.0, unsigned(r * 4 + c));
            map.push_back(pieces.Put(scan, at.x(), at.y()));
        }
    const AlignResult result = AlignMap(map, AlignOptions{});
    for (size_t i = 0; i < map.size(); ++i)
        EXPECT_EQ(QPoint(result.Pieces[i].X, result.Pieces[i].Y), home[i])
            << "piece " << i << ": " << DescribeReason(result.Pieces[i].Reason);
}

TEST(AlignWholeMap, APieceFromElsewhereIsNotPutOnTheGrid) {
    // A grid of pieces edge to edge, one of them cut from another sheet:
    // the grid says where it would go, its pixels do not bear it out, so it
    // stays where it was put.
    const QImage sheet = Sheet(480, 480, 25), other = Sheet(480, 480, 26);
    Pieces pieces;
    Grid grid = CutGrid(pieces, sheet, 160, 160, 3, 3, 11);
    const size_t stranger = 5;
    grid.Map[stranger] = pieces.Add(other, {160, 160, 160, 160}, grid.Map[stranger].X, grid.Map[stranger].Y);
    const AlignResult result = AlignMap(grid.Map, AlignOptions{});
    for (size_t i = 0; i < grid.Map.size(); ++i) {
        const AlignedPiece& p = result.Pieces[i];
        if (i == stranger) {
            EXPECT_FALSE(p.Moved) << DescribeReason(p.Reason);
            EXPECT_EQ(p.Reason, AlignReason::Weak) << DescribeReason(p.Reason);
        } else {
            EXPECT_EQ(QPoint(p.X, p.Y), grid.Home[i]) << "piece " << i << ": " << DescribeReason(p.Reason);
        }
    }
}

// A sheet whose right part, from x = 300 on, is open sea: one grey, with
// only each scan's grain on it.
QImage SheetWithSea(int width, int height, unsigned seed) {
    QImage sheet = Sheet(width, height, seed).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 300; x < width; ++x) sheet.setPixel(x, y, qRgb(30, 60, 140));
    return sheet;
}

struct SeaCase {
    const char* Name;
    int Rows;  // of three pieces edge to edge, 160² each; the third column is all sea
    int Stranger;  // a piece of sea replaced by one cut from another sheet; -1 none
    bool OnGrid;  // the sea pieces are put on the map's grid
};

class SeaOnAGrid : public ::testing::TestWithParam<SeaCase> {};

// Where the pieces about it form a grid, a piece with nothing in its
// pixels to go by is put on it and told so; with no grid, or with pixels
// of its own that do not agree there, it stays where it was put.
TEST_P(SeaOnAGrid, PlacedByTheGridOnlyWhereNothingSpeaksAgainstIt) {
    const SeaCase& c = GetParam();
    const QImage sheet = SheetWithSea(480, 480, 29), other = Sheet(480, 480, 28);
    Pieces pieces;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> off(-20, 20);
    std::vector<AlignPiece> map;
    std::vector<QPoint> home;
    for (int r = 0; r < c.Rows; ++r)
        for (int col = 0; col < 3; ++col) {
            const int i = int(map.size());
            home.emplace_back(160 * col, 160 * r);
            const QPoint at = i == 0 ? home.back() : home.back() + QPoint(off(random), off(random));
            const QImage& from = i == c.Stranger ? other : sheet;
            map.push_back(pieces.Put(Rescanned(from.copy(home.back().x(), home.back().y(), 160, 160), 1.0, 2.0, unsigned(i)),
                                     at.x(), at.y()));
        }
    const AlignResult result = AlignMap(map, AlignOptions{});
    for (size_t i = 0; i < map.size(); ++i) {
        const AlignedPiece& p = result.Pieces[i];
        const QPoint at(p.X, p.Y), dropped(map[i].X, map[i].Y);
        if (i % 3 < 2) {
            EXPECT_EQ(at, home[i]) << "piece " << i << ": " << DescribeReason(p.Reason);
            EXPECT_NE(p.Reason, AlignReason::OnGrid) << "piece " << i;
        } else if (c.OnGrid && int(i) != c.Stranger) {
            EXPECT_EQ(at, home[i]) << "piece " << i << ": " << DescribeReason(p.Reason);
            EXPECT_EQ(p.Reason, AlignReason::OnGrid) << "piece " << i << ": " << DescribeReason(p.Reason);
            EXPECT_EQ(p.Confidence, 0.0);
            EXPECT_TRUE(p.Moved);
        } else {
            EXPECT_EQ(at, dropped) << "piece " << i << ": " << DescribeReason(p.Reason);
            EXPECT_FALSE(p.Moved);
            EXPECT_NE(p.Reason, AlignReason::OnGrid) << "piece " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeaOnAGrid,
                         ::testing::Values(SeaCase{"OnTheGrid", 3, -1, true}, SeaCase{"NoGridOneRow", 1, -1, false},
                                           SeaCase{"AStrangerAmongTheSea", 3, 5, true}),
                         [](const ::testing::TestParamInfo<SeaCase>& info) { return std::string(info.param.Name); });

// Two rows of three pieces edge to edge, cut from two parts of a sheet
// that do not meet: nothing joins the rows at their true places. Only
// corner pairs "agree", far off their places on the grid: a lower piece
// carries at its top left most of the bottom right corner of the upper
// piece before it (as a repeated coast or a mirrored pole does), less than
// sure. Neither one such link nor two that agree with each other may carry
// the lower row 48 px left and 36 up.
class CornerLinksOffTheGrid : public ::testing::TestWithParam<int> {};

TEST_P(CornerLinksOffTheGrid, DoNotCarryAGroup) {
    const int corners = GetParam();
    // Fine grain only: a few thousand pixels of it agree nowhere by chance.
    SheetTexture fine;
    fine.CoarsestScale = 16;
    fine.FinestScale = 1;
    const QImage sheet = TexturedSheet(480, 480, 31, fine).convertToFormat(QImage::Format_RGB32);
    const QImage upper = sheet.copy(0, 0, 480, 160);
    QImage lower = sheet.copy(0, 320, 480, 160);
    // From the corner (112, 124) of the upper piece at column c, 34 or 38
    // of 48 columns copied to the top left of the lower piece at c + 1: it would
    // lie there were that piece at (112, 124) from the upper one instead
    // of (160, 160).
    for (int c = 2 - corners; c < 2; ++c)
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < (c == 1 ? 38 : 34); ++x)
                lower.setPixel(160 * (c + 1) + x, y, upper.pixel(160 * c + 112 + x, 124 + y));
    Pieces pieces;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> off(-10, 10);
    std::vector<AlignPiece> map;
    std::vector<QPoint> home;
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            home.emplace_back(160 * col, 160 * r);
            const QPoint at = map.empty() ? home.back() : home.back() + QPoint(off(random), off(random));
            const QImage cut = (r == 0 ? upper : lower).copy(160 * col, 0, 160, 160);
            map.push_back(pieces.Put(Rescanned(cut, 1.0, 2.0, unsigned(map.size())), at.x(), at.y()));
        }
    // Each corner pair alone agrees there, above the threshold but short of
    // sure.
    for (int c = 2 - corners; c < 2; ++c) {
        const AlignPiece &a = map[size_t(c)], &b = map[size_t(c + 4)];
        const PairMeasure corner = MeasurePair({a.Path, {a.X, a.Y}, 160, 160}, {b.Path, {b.X, b.Y}, 160, 160}, PairRules{128});
        ASSERT_EQ(corner.Verdict, PairVerdict::Agreed) << "upper piece " << c << " at " << corner.Shift.X << ", " << corner.Shift.Y << ": " << corner.Confidence;
        EXPECT_EQ(corner.Shift, (Offset{112, 124})) << "upper piece " << c;
        EXPECT_LT(corner.Confidence, 0.7) << "upper piece " << c;
    }
    const AlignResult result = AlignMap(map, AlignOptions{});
    for (size_t i = 0; i < map.size(); ++i) {
        const AlignedPiece& p = result.Pieces[i];
        const QPoint at(p.X, p.Y), dropped(map[i].X, map[i].Y);
        if (i < 3) {
            EXPECT_EQ(at, home[i]) << "piece " << i << ": " << DescribeReason(p.Reason);
        } else {
            EXPECT_EQ(p.Reason, AlignReason::Unlinked) << "piece " << i << ": " << DescribeReason(p.Reason);
            EXPECT_EQ(at, dropped) << "piece " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CornerLinksOffTheGrid, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneCorner") : std::string("TwoCornersAgreeing");
                         });

TEST(AlignWholeMap, PiecesWithoutASureLinkStayAndAreListed) {
    const QImage sheet = Sheet(480, 480, 8);
    Pieces pieces;
    Grid grid = CutGrid(pieces, sheet, 160, 140, 2, 2, 9);
    const std::string broken = pieces.Broken();
    QImage flat(100, 100, QImage::Format_RGB32);
    flat.fill(qRgb(10, 60, 10));
    grid.Map.push_back({broken, 30, 30});  // unreadable, among the others
    grid.Map.push_back(pieces.Put(flat, 1000, 1000));
    grid.Map.push_back(pieces.Put(flat, 1090, 1003));  // flat against flat, far away
    const AlignResult result = AlignMap(grid.Map, AlignOptions{});
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(QPoint(result.Pieces[i].X, result.Pieces[i].Y), grid.Home[i]);
    const AlignReason stayed[] = {AlignReason::Unreadable, AlignReason::Flat, AlignReason::Flat};
    for (size_t i = 4; i < grid.Map.size(); ++i) {
        EXPECT_EQ(result.Pieces[i].Reason, stayed[i - 4]) << "piece " << i;
        EXPECT_FALSE(result.Pieces[i].Moved);
        EXPECT_EQ(QPoint(result.Pieces[i].X, result.Pieces[i].Y), QPoint(grid.Map[i].X, grid.Map[i].Y));
    }
}

TEST(AlignWholeMap, AGroupWithoutALinkToTheHeldPieceStays) {
    const QImage sheet = Sheet(480, 480, 12);
    Pieces pieces;
    QImage flat(160, 160, QImage::Format_RGB32);
    flat.fill(qRgb(200, 200, 200));
    // A flat piece held at the origin, and two pieces of the sheet further on.
    const std::vector<AlignPiece> map{pieces.Put(flat, 0, 0), pieces.Add(sheet, {0, 0, 160, 160}, 400, 0),
                                      pieces.Add(sheet, {140, 0, 160, 160}, 400 + 140 + 8, 5)};
    const AlignResult result = AlignMap(map, AlignOptions{});
    EXPECT_EQ(result.Pieces[0].Reason, AlignReason::Held);
    for (size_t i : {1, 2}) {
        EXPECT_EQ(result.Pieces[i].Reason, AlignReason::Unlinked);
        EXPECT_FALSE(result.Pieces[i].Moved);
        EXPECT_EQ(QPoint(result.Pieces[i].X, result.Pieces[i].Y), QPoint(map[i].X, map[i].Y));
    }
}

TEST(AlignWholeMap, NoPieceIsTakenFartherThanTheRadius) {
    // The right piece lies 70 px off its place: within reach of its
    // neighbour, but a move past a radius of 64.
    const QImage sheet = Sheet(480, 480, 14);
    Pieces pieces;
    const std::vector<AlignPiece> map{pieces.Add(sheet, {0, 0, 200, 200}, 0, 0),
                                      pieces.Add(sheet, {180, 0, 200, 200}, 250, 0)};
    const struct {
        int Radius;
        AlignReason Reason;
        QPoint At;
    } cases[] = {{64, AlignReason::TooFar, {250, 0}}, {80, AlignReason::Aligned, {180, 0}}};
    for (const auto& c : cases) {
        AlignOptions options;
        options.Radius = c.Radius;
        const AlignedPiece moved = AlignMap(map, options).Pieces[1];
        EXPECT_EQ(moved.Reason, c.Reason) << "radius " << c.Radius;
        EXPECT_EQ(QPoint(moved.X, moved.Y), c.At) << "radius " << c.Radius;
    }
}

TEST(AlignWholeMap, ACancelledRunMovesNothing) {
    const QImage sheet = Sheet(480, 480, 13);
    Pieces pieces;
    const Grid grid = CutGrid(pieces, sheet, 160, 140, 3, 3, 2);
    std::atomic<bool> cancel{false};
    AlignOptions options;
    options.Cancel = &cancel;
    options.Threads = 1;
    int calls = 0;
    options.Progress = [&](int done, int total) {
        ++calls;
        EXPECT_LE(done, total);
        cancel = true;
    };
    const AlignResult result = AlignMap(grid.Map, options);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(result.Cancelled);
    ASSERT_EQ(result.Pieces.size(), grid.Map.size());
    for (size_t i = 0; i < grid.Map.size(); ++i) {
        EXPECT_EQ(QPoint(result.Pieces[i].X, result.Pieces[i].Y), QPoint(grid.Map[i].X, grid.Map[i].Y));
        EXPECT_FALSE(result.Pieces[i].Moved);
        EXPECT_EQ(result.Pieces[i].Reason, AlignReason::Cancelled);
    }
}

// A BMP of the given kind (40-byte header) holding picture's colours.
std::string BmpOf(const QImage& picture, int bits, bool topDown) {
    const int w = picture.width(), h = picture.height();
    const int rowBytes = (w * bits / 8 + 3) & ~3;
    const int palette = bits == 8 ? 256 * 4 : 0;
    const uint32_t offset = 14 + 40 + uint32_t(palette);
    std::string bytes(offset + size_t(rowBytes) * size_t(h), '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, topDown ? uint32_t(-h) : uint32_t(h));
    bytes[26] = 1, bytes[28] = char(bits);
    for (int i = 0; i < palette / 4; ++i)  // a grey palette
        bytes[54 + size_t(i) * 4] = bytes[55 + size_t(i) * 4] = bytes[56 + size_t(i) * 4] = char(i);
    for (int y = 0; y < h; ++y) {
        char* row = bytes.data() + offset + size_t(topDown ? y : h - 1 - y) * size_t(rowBytes);
        for (int x = 0; x < w; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (bits == 8) {
                row[x] = char(qRed(p));
            } else {
                char* at = row + x * bits / 8;
                at[0] = char(qBlue(p)), at[1] = char(qGreen(p)), at[2] = char(qRed(p));
            }
        }
    }
    return bytes;
}

TEST(ReadGreyArea, TakesOnlyTheRectangleOfEveryKindOfPicture) {
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(7 * x % 256, 11 * y % 256, (x * y) % 256));
    QImage greyPicture = picture;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) greyPicture.setPixel(x, y, qRgb((5 * x + 3 * y) % 256, (5 * x + 3 * y) % 256, (5 * x + 3 * y) % 256));
    struct Kind {
        const char* Name;
        std::string Bytes;
        const QImage* Shows;
    };
    const Kind kinds[] = {{"24 bits bottom-up", BmpOf(picture, 24, false), &picture},
                          {"24 bits top-down", BmpOf(picture, 24, true), &picture},
                          {"32 bits", BmpOf(picture, 32, false), &picture},
                          {"8-bit palette", BmpOf(greyPicture, 8, false), &greyPicture},
                          {"8-bit palette top-down", BmpOf(greyPicture, 8, true), &greyPicture}};
    QTemporaryDir dir;
    const Box rects[] = {{0, 0, 37, 23}, {5, 3, 9, 20}, {30, 0, 37, 1}, {36, 22, 37, 23}};
    for (const Kind& kind : kinds) {
        const std::string path = dir.path().toStdString() + "/kind.bmp";
        WriteBytes(path, kind.Bytes);
        for (const Box& rect : rects) {
            GreyImage grey;
            ASSERT_TRUE(ReadGreyArea(path, rect, grey)) << kind.Name;
            ASSERT_EQ(grey.Area, rect);
            for (int64_t y = rect.Y0; y < rect.Y1; ++y)
                for (int64_t x = rect.X0; x < rect.X1; ++x) {
                    const QRgb p = kind.Shows->pixel(int(x), int(y));
                    EXPECT_NEAR(grey.At(x, y), 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p), 0.01)
                        << kind.Name << " at " << x << "," << y;
                }
        }
    }
    // Outside the picture, or no picture: refused, the grey left alone.
    const std::string path = dir.path().toStdString() + "/kind.bmp";
    WriteBytes(path, BmpOf(picture, 24, false));
    GreyImage untouched;
    EXPECT_FALSE(ReadGreyArea(path, {30, 0, 38, 5}, untouched));
    EXPECT_FALSE(ReadGreyArea(path, {-1, 0, 3, 5}, untouched));
    WriteBytes(path, BmpOf(picture, 24, false).substr(0, 500));
    EXPECT_FALSE(ReadGreyArea(path, {0, 0, 3, 5}, untouched));
    EXPECT_TRUE(untouched.Pixels.empty());
}

TEST(ReadGreyArea, ARunLengthPictureIsDecodedWhole) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/rle.bmp";
    // Green everywhere: the file's runs stop at once, the rest keeps colour 0.
    WriteBytes(path, RunLengthClaim(40, 30));
    GreyImage grey;
    ASSERT_TRUE(ReadGreyArea(path, {10, 10, 20, 12}, grey));
    for (float v : grey.Pixels) EXPECT_NEAR(v, 0.587 * 0x80, 0.01);
}

TEST(NeighbourPairs, FindsExactlyThePairsWithinReachWhereverThePiecesLie) {
    // Pieces on both sides of the origin, of mixed sizes, one far larger
    // than the rest, one empty: each pair found once, none missed.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> at(-3000, 3000), side(50, 400);
    std::vector<Box> boxes;
    for (int i = 0; i < 300; ++i) boxes.push_back(Box::At({at(random), at(random)}, side(random), side(random)));
    boxes.push_back(Box::At({-2000, -2500}, 4000, 300));
    boxes.push_back(Box{});
    for (int64_t reach : {0, 16, 33}) {
        std::vector<std::pair<int, int>> found = NeighbourPairs(boxes, reach);
        std::sort(found.begin(), found.end());
        std::vector<std::pair<int, int>> want;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (!boxes[i].Empty() && !boxes[j].Empty() && !boxes[i].Grown(reach).Meet(boxes[j].Grown(reach)).Empty())
                    want.emplace_back(int(i), int(j));
        EXPECT_EQ(found, want) << "reach " << reach;
    }
}

TEST(GridSteps, FoundOnlyWhereMostSurePairsAgree) {
    auto across = [](int64_t gapX, int64_t y, int64_t width = 100) { return PairShape{{width + gapX, y}, width, 100, 100, 100}; };
    auto down = [](int64_t x, int64_t gapY) { return PairShape{{x, 100 + gapY}, 100, 100, 100, 100}; };
    // B left of A, told from B's right edge: the same grid.
    const PairShape leftward{{-120, 0}, 100, 100, 120, 100};
    const struct {
        const char* Name;
        std::vector<PairShape> Agreed;
        std::optional<Offset> Across, Down;
    } cases[] = {
        {"edge to edge, one pair a pixel off",
         {across(0, 0), across(0, 0, 140), leftward, across(0, 1), down(0, 0), down(0, 0), down(0, 0)},
         Offset{0, 0}, Offset{0, 0}},
        {"one margin both ways", {across(-12, 0), across(-12, 0), across(-12, 0), down(0, -12), down(0, -12), down(0, -12)},
         Offset{-12, 0}, Offset{0, -12}},
        {"down follows across", {across(0, 0), across(0, 0), across(0, 0)}, Offset{0, 0}, Offset{0, 0}},
        {"put down anyhow", {across(-3, 5), across(-17, -2), across(-8, 11), across(-30, 4), across(-8, 11)}, {}, {}},
        {"too few", {across(0, 0), across(0, 0), down(0, 0)}, {}, {}},
        {"most elsewhere", {across(0, 0), across(0, 0), across(0, 0), across(-9, 3), across(-20, 7), across(5, -6), across(-40, 2)}, {}, {}},
        // Large overlaps meet at the corners too: those say nothing of a
        // step across or down alone.
        {"corner pairs aside",
         {across(-10, 0), across(-10, 0), across(-10, 0), PairShape{{90, 90}, 100, 100, 100, 100},
          PairShape{{90, 90}, 100, 100, 100, 100}, PairShape{{-90, 90}, 100, 100, 100, 100}},
         Offset{-10, 0}, Offset{0, -10}},
    };
    for (const auto& c : cases) {
        const GridSteps grid = FindGridSteps(c.Agreed);
        EXPECT_EQ(grid.Across, c.Across) << c.Name;
        EXPECT_EQ(grid.Down, c.Down) << c.Name;
    }
}

TEST(GridSteps, AGridPlaceIsTheNearestWithinReach) {
    const GridSteps grid{Offset{0, 0}, Offset{-4, 0}};
    const struct {
        Offset Now;
        std::optional<Offset> Place;
    } cases[] = {{{130, 20}, Offset{100, 0}},   {{-90, 10}, Offset{-100, 0}}, {{15, 85}, Offset{-4, 100}},
                 {{5, -120}, Offset{4, -100}}, {{170, 0}, {}},               {{30, 180}, {}},
                 // Corner to corner: a step across and a step down.
                 {{100, 100}, Offset{96, 100}},  {{-80, -110}, Offset{-96, -100}}, {{110, -90}, Offset{104, -100}},
                 {{-100, 120}, Offset{-104, 100}}};
    for (const auto& c : cases)
        EXPECT_EQ(GridShift(grid, {c.Now, 100, 100, 100, 100}, 64), c.Place) << c.Now.X << ", " << c.Now.Y;
}

TEST(GridSteps, AGridPlaceIsBelievedOnlyOnItsPixels) {
    const struct {
        double AtGrid;
        int64_t Compared;
        double Best;
        bool NearGrid;
        bool Holds;
    } cases[] = {
        {0.60, 256, 0.62, true, true},    // a shoulder of the same peak
        {0.50, 256, 0.68, true, true},
        {0.50, 256, 0.75, true, false},   // clearly better a pixel or two off
        {0.40, 256, 0.45, false, true},   // a weak seam, nothing better elsewhere
        {0.40, 256, 0.70, false, false},  // clearly better elsewhere
        {0.20, 256, 0.20, true, false},   // no more than chance
        {0.30, 64, 0.30, true, false},    // too few pixels for that
        {0.90, 0, -1.0, false, false},    // nothing compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridPlaceHolds(c.AtGrid, c.Compared, c.Best, c.NearGrid), c.Holds)
            << c.AtGrid << " over " << c.Compared << ", best " << c.Best;
}

TEST(SolvePositions, AWrongLinkAmongManyIsDroppedAndTheRestHold) {
    // A 4 x 4 grid, 100 apart, every piece off by a few pixels; the links
    // measure the true offsets, one of them 9 pixels wrong.
    std::vector<Offset> now, home;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            home.push_back({100 * c, 100 * r});
            now.push_back({100 * c + (r * 7 + c * 3) % 11 - 5, 100 * r + (r * 5 + c * 2) % 9 - 4});
        }
    now[5] = home[5];  // the held piece lies at its place
    std::vector<Link> links;
    for (int i = 0; i < 16; ++i) {
        if (i % 4 < 3) links.push_back({i, i + 1, {100, 0}, 0.9});
        if (i < 12) links.push_back({i, i + 4, {0, 100}, 0.8});
    }
    const size_t wrong = 7;
    links[wrong].Shift.X += 9;
    links[wrong].Weight = 0.95;  // as sure as any
    const SolvedPositions solved = SolvePositions(now, 5, links);
    EXPECT_EQ(solved.At, home);
    for (size_t k = 0; k < links.size(); ++k) EXPECT_EQ(solved.Kept[k], k != wrong) << "link " << k;
    for (int held : solved.HeldBy) EXPECT_EQ(held, 5);
}

}  // namespace
