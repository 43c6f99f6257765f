#include "windows/editor/pagecutlines.h"

#include "windows/editor/editorcontrols.h"
#include "windows/editor/editorundo.h"
#include "windows/editor/shownmap.h"
#include "windows/mapview/picturetile.h"
#include "map/mapline.h"
#include "picture/wrap32.h"
#include "platform/text1251.h"

#include <QListWidget>
#include <climits>

PageCutLines::PageCutLines(ShownMap& map, EditorUndo& undo, const EditorControls& controls)
    : map_(map), undo_(undo), controls_(controls) {}

std::string PageCutLines::MapName() const { return map_.Model().Name(); }

QPoint PageCutLines::FirstFreePlace() const {
    const MapModel& model = map_.Model();
    int64_t right = INT64_MIN;
    int64_t top = INT64_MAX;
    for (size_t i = 0; i < model.Count(); ++i) {
        const PictureTile* tile = map_.TileOf(int(i));
        if (!tile || !model.IsPlaced(i)) continue;
        const QPoint at = model.Position(i);
        right = std::max(right, int64_t(at.x()) + tile->Width());
        top = std::min(top, int64_t(at.y()));
    }
    if (right == INT64_MIN) return {};
    return QPoint(Wrap32(right), Wrap32(top));
}

void PageCutLines::AddPieces(const std::vector<PieceOnMap>& pieces) {
    if (pieces.empty() || MapName().empty()) return;
    const int first = int(map_.Model().Count());
    std::vector<MapStep> steps;
    // Each line stands where its piece goes; what undo needs is taken as
    // it is added, so that the whole cut goes back as one step.
    for (const PieceOnMap& piece : pieces) {
        const size_t setAsideAt = map_.Model().SetAsideAt();
        const int row = int(map_.Model().Count());
        map_.InsertRow(row, MakeMapLine(piece.Name, piece.Place), ToQString(piece.Name), piece.Place);
        RowStep step = map_.RowAsTaken(row);
        step.Added = true;
        step.TailAt = setAsideAt;
        steps.push_back(std::move(step));
    }
    undo_.EndRun();
    undo_.RecordGroup(std::move(steps));
    if (map_.SaveOrSay() == MapSave::Reopened) return;  // the map as the file has it now
    map_.ShowPendingChanges();
    // The first piece is the one selected and in view.
    controls_.PictureList->setCurrentRow(first);
    controls_.PictureList->scrollToItem(controls_.PictureList->item(first));
    map_.ShowCorner(first);
}
