/*
 * Checks a cut request against the page and lays out its pieces. PlanPageCut takes off the
 * margins, then has EvenStarts or SizedStarts list the starts across and down. Either list holds
 * one entry more than there are pieces, so its size less one gives the columns or rows. Crossing
 * the two lists yields the pieces row by row, and a request that fails leaves the plan empty.
 */
#include "picture/pageplan.h"

#include "picture/scanpage.h"
#include "platform/text1251.h"

#include <algorithm>

namespace {

// The starts of count pieces sharing overlap over length, evenly: piece i
// spans [start[i], start[i + 1] + overlap), the last ending at length.
std::vector<int> EvenStarts(int length, int count, int overlap) {
    std::vector<int> starts(size_t(count) + 1);
    // Length 101, 3 pieces, overlap 10: the starts are 0, 30, 60 and 91, so the pieces span [0,
    // 40), [30, 70) and [60, 101). The product is taken in 64 bits because it can outgrow int.
    for (int i = 0; i <= count; ++i) starts[size_t(i)] = int(int64_t(i) * (length - overlap) / count);
    return starts;
}

// By piece size: a piece every size - overlap pixels, until one reaches
// the end; the last is cut there.
std::vector<int> SizedStarts(int length, int size, int overlap) {
    // The caller has already refused an overlap as large as the piece; otherwise step could be
    // zero and the division below would fail.
    const int64_t step = size - overlap;
    // Rounded up, so a remainder gets its own piece: length 110, size 40, overlap 10 gives 1 + (70
    // + 29) / 30 = 4, starting at 0, 30, 60 and 90.
    const int64_t count = length <= size ? 1 : 1 + (int64_t(length) - size + step - 1) / step;
    std::vector<int> starts;
    // Stopping one piece past kMostPieces keeps the list short, yet leaves it long enough for the
    // caller's count to refuse the plan.
    for (int64_t i = 0; i < count && i <= kMostPieces; ++i) starts.push_back(int(i * step));
    starts.push_back(length - overlap);  // so the last piece ends at length
    return starts;
}

}  // namespace

PlanProblem PlanPageCut(QSize pageSize, const PageCutRequest& request, PagePlan& plan) {
    plan = {};
    if (request.Name.empty()) return PlanProblem::NoName;
    const int64_t left = std::max<int64_t>(request.LeftMargin, 0);
    const int64_t top = std::max<int64_t>(request.TopMargin, 0);
    const int64_t width = int64_t(pageSize.width()) - left - std::max<int64_t>(request.RightMargin, 0);
    const int64_t height = int64_t(pageSize.height()) - top - std::max<int64_t>(request.BottomMargin, 0);
    if (width <= 0 || height <= 0) return PlanProblem::NoArea;
    // Both sizes are above zero here and the margins not below it, so all four values lie within
    // the page and fit an int.
    const QRect area{int(left), int(top), int(width), int(height)};

    const bool byGrid = request.Rows > 0 && request.Columns > 0;
    const bool bySize = request.PieceWidth > 0 && request.PieceHeight > 0;
    if (!byGrid && !bySize) return PlanProblem::BadGrid;
    const int overlap = request.Overlap;
    if (overlap < 0) return PlanProblem::BadOverlap;
    std::vector<int> across, down;
    if (byGrid) {
        if (int64_t(request.Rows) * request.Columns > kMostPieces) return PlanProblem::TooManyPieces;
        // Every step at least a pixel, so no piece lies wholly in another.
        if (int64_t(overlap) + request.Columns > width || int64_t(overlap) + request.Rows > height)
            return PlanProblem::BadOverlap;
        across = EvenStarts(area.width(), request.Columns, overlap);
        down = EvenStarts(area.height(), request.Rows, overlap);
    } else {
        if (overlap >= request.PieceWidth || overlap >= request.PieceHeight) return PlanProblem::BadOverlap;
        across = SizedStarts(area.width(), request.PieceWidth, overlap);
        down = SizedStarts(area.height(), request.PieceHeight, overlap);
        // Checked only now, since by piece size the number of pieces is known once the starts are.
        if (int64_t(across.size() - 1) * int64_t(down.size() - 1) > kMostPieces) return PlanProblem::TooManyPieces;
    }

    const int columns = int(across.size()) - 1;
    const int rows = int(down.size()) - 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x = across[size_t(c)];
            const int y = down[size_t(r)];
            // By grid a piece runs on past the next start by the overlap: 30 to 60 + 10. By size
            // it runs its full width, cut at the area: 90 + 40 becomes 110.
            const int right = std::min(area.width(), byGrid ? across[size_t(c) + 1] + overlap : x + request.PieceWidth);
            const int bottom = std::min(area.height(), byGrid ? down[size_t(r) + 1] + overlap : y + request.PieceHeight);
            if (int64_t(right - x) * (bottom - y) * 3 > kMostRegionBytes) {
                // Pieces before this one are already in the plan, so it is emptied again.
                plan = {};
                return PlanProblem::PieceTooLarge;
            }
            PlannedPiece piece;
            piece.Row = r + 1;
            piece.Column = c + 1;
            piece.Name = request.Name + "-" + std::to_string(r + 1) + "-" + std::to_string(c + 1);
            // InPage counts from the page's corner and Offset from the area's: with a left margin
            // of 20, x 30 gives 50 here and 30 there.
            piece.InPage = QRect(area.left() + x, area.top() + y, right - x, bottom - y);
            piece.Offset = QPoint(x, y);
            plan.Pieces.push_back(std::move(piece));
        }
    plan.Area = area;
    plan.Rows = rows;
    plan.Columns = columns;
    return PlanProblem::None;
}

std::string PlanProblemText(PlanProblem problem) {
    switch (problem) {
        case PlanProblem::None: return {};
        case PlanProblem::NoName: return Text1251("Не задано имя картинок.");
        case PlanProblem::NoArea: return Text1251("Поля больше страницы: резать нечего.");
        case PlanProblem::BadGrid: return Text1251("Задайте число рядов и столбцов или размер куска больше нуля.");
        case PlanProblem::BadOverlap:
            return Text1251("Перекрытие должно быть не меньше нуля и меньше куска.");
        case PlanProblem::TooManyPieces:
            return Text1251("Слишком много кусков: не больше ") + std::to_string(kMostPieces) + ".";
        case PlanProblem::PieceTooLarge: return Text1251("Кусок слишком большой: задайте больше рядов и столбцов.");
    }
    // Reached only by a value outside the enum.
    return {};
}
