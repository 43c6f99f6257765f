#pragma once
// The open map as a cut page's pieces reach it: the cutter asks where the
// first free place is and hands over the pieces, whose lines are added at
// the map's end as one undo step and written once.
//
// The first free place lies right of the rightmost picture, its top at the
// topmost picture's top (map coordinates, the field's shift left out, as
// lines store them); (0, 0) on a map without a shown picture.

#include "windows/cutter/pagecutmap.h"

class EditorUndo;
class ShownMap;
struct EditorControls;

class PageCutLines : public PageCutMap {
public:
    PageCutLines(ShownMap& map, EditorUndo& undo, const EditorControls& controls);

    std::string MapName() const override;
    QPoint FirstFreePlace() const override;
    void AddPieces(const std::vector<PieceOnMap>& pieces) override;

private:
    ShownMap& map_;
    EditorUndo& undo_;
    const EditorControls& controls_;
};
