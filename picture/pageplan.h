#pragma once
// How a whole page is cut into pieces: by rows × columns or by a piece size,
// neighbours sharing an overlap of pixels, inside the margins «Автовырезка»
// cuts off. Each piece is named <name>-<row>-<column> (counted from 1) and
// keeps its place in the page, so the pieces can be put on a map where the
// page had them.

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

struct PageCutRequest {
    // Either a grid (Rows and Columns above zero) or a piece size (PieceWidth
    // and PieceHeight above zero); the grid when both are given.
    int Rows = 0;
    int Columns = 0;
    int PieceWidth = 0;
    int PieceHeight = 0;
    int Overlap = 0;  // pixels neighbours share, across and down
    // Cut off the page's edges first, as «Автовырезка» does; a margin below
    // zero cuts nothing, as there.
    int64_t LeftMargin = 0;
    int64_t TopMargin = 0;
    int64_t RightMargin = 0;
    int64_t BottomMargin = 0;
    std::string Name;  // Windows-1251
};

struct PlannedPiece {
    int Row = 0;  // from 1
    int Column = 0;
    std::string Name;  // <name>-<row>-<column>
    QRect InPage;  // the piece's pixels in the page
    // Its place relative to the first piece's top left: where it goes on a
    // map, the first piece's place added.
    QPoint Offset;
};

enum class PlanProblem {
    None,
    NoName,         // the name is empty
    NoArea,         // the margins leave nothing of the page
    BadGrid,        // neither a grid nor a piece size above zero
    BadOverlap,     // below zero, or as large as a piece or the area itself
    TooManyPieces,  // more than kMostPieces
    PieceTooLarge,  // a piece beyond what one cut holds (kMostRegionBytes)
};

constexpr int kMostPieces = 10000;

struct PagePlan {
    QRect Area;  // the page within the margins
    int Rows = 0;
    int Columns = 0;
    std::vector<PlannedPiece> Pieces;  // row by row, left to right
};

// The plan for a page of pageSize. By grid the area is shared out evenly
// (sizes that do not divide differ by a pixel at most); by piece size every
// piece has that size but the last row and column, which are cut at the
// area's edge and so are smaller where the size does not divide.
PlanProblem PlanPageCut(QSize pageSize, const PageCutRequest& request, PagePlan& plan);

// How the problem is told (Windows-1251).
std::string PlanProblemText(PlanProblem problem);
