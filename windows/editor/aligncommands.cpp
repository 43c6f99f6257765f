/*
 * Collects the usable pictures of the open map as rectangles, has the alignment code find places
 * for them, and puts the moved ones back into the map as one undo step. Pieces builds the
 * rectangles together with a parallel list of map rows, and a result at index k belongs to map row
 * rows[k], so the two lists must stay matched until Apply and the report are done. AlignPicture
 * and AlignWholeMap end the undo run before they start and stay silent after a plain success;
 * AlignQuietly does neither step nor message itself.
 */
#include "windows/editor/aligncommands.h"

#include "windows/editor/alignprogress.h"
#include "windows/editor/editorundo.h"
#include "windows/editor/shownmap.h"
#include "windows/mapview/picturetile.h"
#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cstdint>

namespace {

// Past this many, the list of pictures that stayed ends with how many more did.
constexpr size_t kListedAtMost = 20;

// An unmoved picture is reported only when something kept it from a sure place. One that already
// agrees, is the held one, or lies on the grid has nothing to explain.
bool Stayed(const AlignedPiece& piece) {
    return !piece.Moved && piece.Reason != AlignReason::Aligned && piece.Reason != AlignReason::Held &&
           piece.Reason != AlignReason::OnGrid;
}

}  // namespace

AlignCommands::AlignCommands(ShownMap& map, EditorUndo& undo, QWidget* window)
    : map_(map), undo_(undo), window_(window) {}

// Skipped rows make list index and map row differ: if the second of three pictures has no file,
// rows becomes {0, 2} and pieces[1] is row 2. When TileOf gives no tile for nearRow, nothing is
// filtered by distance.
std::vector<AlignPiece> AlignCommands::Pieces(std::vector<int>& rows, int nearRow) const {
    std::vector<AlignPiece> pieces;
    rows.clear();
    const MapModel& model = map_.Model();
    // The reach about nearRow's picture, in 64 bits: positions may lie anywhere.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    const PictureTile* near = map_.TileOf(nearRow);
    if (near) {
        const QPoint at = model.Position(size_t(nearRow));
        // The bounds are exclusive, hence the extra 1. With a Radius of 8, a picture at x 100 and
        // 50 wide gets left 91 and right 159, so a neighbour starting at 158, exactly 8 away from
        // its edge at 150, is still taken.
        const int64_t reach = AlignOptions{}.Radius + 1;
        left = int64_t(at.x()) - reach;
        top = int64_t(at.y()) - reach;
        right = int64_t(at.x()) + near->Width() + reach;
        bottom = int64_t(at.y()) + near->Height() + reach;
    }
    for (int i = 0; size_t(i) < model.Count(); ++i) {
        const PictureTile* tile = map_.TileOf(i);
        // A line whose picture is missing has nothing to agree with.
        if (!tile || tile->Source().empty() || !model.IsPlaced(size_t(i))) continue;
        const QPoint at = model.Position(size_t(i));
        // The picture of nearRow overlaps its own reach and so stays in the list, where
        // AlignQuietly looks for it.
        if (near && (at.x() >= right || int64_t(at.x()) + tile->Width() <= left || at.y() >= bottom ||
                     int64_t(at.y()) + tile->Height() <= top))
            continue;
        pieces.push_back({tile->Source(), at.x(), at.y(), tile->Width(), tile->Height()});
        rows.push_back(i);
    }
    return pieces;
}

void AlignCommands::Apply(const std::vector<int>& rows, const std::vector<AlignedPiece>& placed) {
    std::vector<PicturePlace> places;
    std::vector<MapStep> steps;
    for (size_t k = 0; k < placed.size() && k < rows.size(); ++k) {
        if (!placed[k].Moved) continue;
        const size_t row = size_t(rows[k]);
        const QPoint to(placed[k].X, placed[k].Y);
        // Read before MoveTo, because the undo step holds the shift and not the place: from x 100
        // to x 97 it records -3.
        const QPoint from = map_.Model().Position(row);
        places.push_back({row, to});
        // Whole pixels that wrap as positions do: undo takes the same way back.
        steps.emplace_back(MoveStep{false, rows[k], QPoint(int(uint32_t(to.x()) - uint32_t(from.x())),
                                                           int(uint32_t(to.y()) - uint32_t(from.y())))});
    }
    // With nothing moved, no empty group reaches the undo history and the pending mark is left
    // alone.
    if (places.empty()) return;
    map_.MoveTo(places);
    undo_.RecordGroup(std::move(steps));
    map_.ShowPendingChanges();
}

std::string AlignCommands::StayedText(int row, const AlignedPiece& piece) const {
    std::string text = "«" + ToUtf8(map_.Model().PictureName(size_t(row))) + "»: " + DescribeReason(piece.Reason);
    if (piece.Reason == AlignReason::NeighbourUnreadable && !piece.Detail.empty())
        text += " (" + ToUtf8(piece.Detail) + ")";
    return text;
}

AlignedPiece AlignCommands::AlignQuietly(int row) {
    std::vector<int> rows;
    const std::vector<AlignPiece> pieces = Pieces(rows, row);
    const auto at = std::find(rows.begin(), rows.end(), row);
    // A row that Pieces skipped has no index to align, so the default result goes back, which
    // counts as not moved.
    if (at == rows.end()) return {};
    const size_t index = size_t(at - rows.begin());
    const AlignedPiece placed = AlignToNeighbours(pieces, int(index), AlignOptions{});
    if (placed.Moved) {
        // Apply pairs results with rows by index, so the single result needs a list of full
        // length; the other entries keep their default, not moved, and are passed over.
        std::vector<AlignedPiece> all(pieces.size());
        all[index] = placed;
        Apply(rows, all);
    }
    return placed;
}

void AlignCommands::AlignPicture(int row) {
    if (!map_.TileOf(row)) return;
    undo_.EndRun();
    const std::string caption = Text1251("Подогнать к соседям");
    const PictureTile* tile = map_.TileOf(row);
    if (tile->Source().empty() || !map_.Model().IsPlaced(size_t(row))) {
        MessageOk(caption, FromUtf8("Картинка «" + ToUtf8(map_.Model().PictureName(size_t(row))) +
                                    "» осталась на месте: её файла нет, подгонять нечего."));
        return;
    }
    AlignedPiece placed;
    {
        // The override cursor is a stack in Qt, so this one needs exactly one restore. The
        // destructor gives it even when the alignment throws, and the block closes before any
        // message box opens.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        placed = AlignQuietly(row);
    }
    if (placed.Moved) return;
    if (placed.Reason == AlignReason::Aligned) {
        MessageOk(caption, FromUtf8("Картинка «" + ToUtf8(map_.Model().PictureName(size_t(row))) +
                                    "» уже стоит там, где совпадает с соседями."));
        return;
    }
    // Never a silent jump to a doubtful place: it stays, and the person learns why.
    MessageOk(caption, FromUtf8("Картинка осталась на месте.\n" + StayedText(row, placed)));
}

void AlignCommands::AlignWholeMap(int held) {
    undo_.EndRun();
    const std::string caption = Text1251("Подогнать всю карту");
    std::vector<int> rows;
    const std::vector<AlignPiece> pieces = Pieces(rows);
    // One picture alone has no neighbour, and an empty list would leave Fixed below pointing at
    // nothing.
    if (pieces.size() < 2) {
        MessageOk(caption, Text1251("На карте нет двух картинок с файлами: подгонять нечего."));
        return;
    }
    AlignOptions options;
    const auto at = std::find(rows.begin(), rows.end(), held);
    // Fixed is an index into pieces, while held is a map row. With rows {0, 2, 5} and held 5 it
    // becomes 2; a held row that is not listed, -1 included, gives 0, the first usable picture.
    options.Fixed = at == rows.end() ? 0 : int(at - rows.begin());
    const AlignResult result = AlignMapShowingProgress(pieces, options, window_);
    // Leaving before Apply keeps a cancelled run from moving or recording a thing.
    if (result.Cancelled) return;
    Apply(rows, result.Pieces);

    int moved = 0;
    std::vector<std::string> stayed, onGrid;
    for (size_t k = 0; k < result.Pieces.size() && k < rows.size(); ++k) {
        if (result.Pieces[k].Moved) ++moved;
        if (Stayed(result.Pieces[k])) stayed.push_back(StayedText(rows[k], result.Pieces[k]));
        // Placed with nothing in its pixels to go by: the person is told, to look at it.
        if (result.Pieces[k].Moved && result.Pieces[k].Reason == AlignReason::OnGrid)
            onGrid.push_back("«" + ToUtf8(map_.Model().PictureName(size_t(rows[k]))) + "»");
    }
    // Silent only when pictures moved and none needs a word. With moved at 0 the code goes on, so
    // that the command still gives an answer.
    if (stayed.empty() && onGrid.empty() && moved > 0) return;
    std::string text = "Сдвинуто картинок: " + std::to_string(moved) + " из " + std::to_string(pieces.size()) + ".";
    // With 25 lines the first 20 are written out and the last line counts the other 5. An empty
    // list adds nothing, which is why stayed can be passed below unchecked.
    auto list = [&text](const std::vector<std::string>& lines) {
        for (size_t k = 0; k < lines.size() && k < kListedAtMost; ++k) text += "\n" + lines[k];
        if (lines.size() > kListedAtMost) text += "\n… и ещё " + std::to_string(lines.size() - kListedAtMost);
    };
    if (!onGrid.empty()) {
        text += "\nПоставлены по сетке карты (у краёв в их пикселях не по чему подгонять):";
        list(onGrid);
    }
    if (stayed.empty() && onGrid.empty()) text += "\nВсе картинки уже стоят там, где совпадают с соседями.";
    else if (!stayed.empty()) text += "\nОстались на месте:";
    list(stayed);
    MessageOk(caption, FromUtf8(text));
}
