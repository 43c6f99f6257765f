// Picking and dragging pictures on the map view with the mouse, and finding a
// picture of the list on the map. A drag moves through MoveSelectedTile and
// MoveField, as the step buttons do, so it stores nothing by itself.
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/editor/draghint.h"
#include "windows/common/listselection.h"
#include "windows/mapview/picturetile.h"
#include "map/mapline.h"
#include "lib/textfields.h"
#include "platform/text1251.h"
#include "platform/radiogroup.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace {

// A name of megabytes must not make a hint wider than the screen.
constexpr int kHintNameWidth = 400;

}  // namespace

int MapEditor::PictureIndexAt(QPoint clientPoint) const {
    const PictureTile* tile = view_.TileAt(clientPoint);
    if (!tile) return -1;
    // Tiles are made in file order, so the view's topmost is the last in the list.
    for (int i = int(std::min(Tiles.size(), MapLines.size())); i-- > 0;)
        if (TileOf(i) == tile) return i;
    return -1;
}

void MapEditor::MapViewPressed(QPoint clientPoint, QPoint globalPoint) {
    EndDrag();
    const int picked = PictureIndexAt(clientPoint);
    if (picked >= 0) {
        // As a click on the item would: it becomes the one selected item.
        Controls.PictureList->setCurrentRow(picked);
        Controls.PictureList->scrollToItem(Controls.PictureList->item(picked));
    }
    if (Controls.MoveWhat->ItemIndex() == 0) {
        // Nothing is picked up from empty map.
        if (picked >= 0) {
            Drag.Begin(TileDrag::Kind::Picture, picked, globalPoint);
            view_.DrawOnTop(TileOf(picked));
        }
    } else {
        Drag.Begin(TileDrag::Kind::Field, SelectedIndex(Controls.PictureList), globalPoint);
    }
    NoteDragStart();
}

void MapEditor::MapViewDragged(QPoint globalPoint) {
    if (!Drag.Active()) return;
    ApplyDragStep(Drag.What(), Drag.Follow(globalPoint, view_.Zoom()));
    if (Drag.Active()) ShowDragHint(globalPoint);
}

void MapEditor::MapViewReleased() { EndDrag(); }

void MapEditor::MapViewDragCancelled() {
    if (!Drag.Active()) return;
    const TileDrag::Kind kind = Drag.What();
    const int index = Drag.Index();
    const QPoint back = Drag.Undo();
    // Undo ended the drag; the tile goes back only while it is still the one selected.
    if (kind == TileDrag::Kind::Field || SelectedIndex(Controls.PictureList) == index) {
        if (kind == TileDrag::Kind::Picture)
            MoveSelectedTile(back.x(), back.y());
        else
            MoveField(back.x(), back.y());
    }
    EndDrag();
}

void MapEditor::ApplyDragStep(TileDrag::Kind kind, QPoint step) {
    if (kind == TileDrag::Kind::Field) {
        if (!step.isNull()) MoveField(step.x(), step.y());
        return;
    }
    // The drag follows its picture only while that picture stays selected.
    const int i = Drag.Index();
    if (SelectedIndex(Controls.PictureList) != i || !TileOf(i)) {
        EndDrag();
        return;
    }
    if (!step.isNull()) MoveSelectedTile(step.x(), step.y());
}

void MapEditor::ShowDragHint(QPoint globalPoint) {
    const int i = Drag.Index();
    const PictureTile* tile = TileOf(i);
    if (!tile) {
        if (DragHintWindow) DragHintWindow->hide();
        return;
    }
    if (!DragHintWindow) DragHintWindow = new DragHint(this);
    const QPoint saved = SavedPosition(tile);
    // The name that saving would store with the position.
    const QString name = QFontMetrics(DragHintWindow->font())
                             .elidedText(ToQString(MapLineName(MapLines[size_t(i)])), Qt::ElideMiddle,
                                         kHintNameWidth);
    DragHintWindow->ShowAt(QStringLiteral("%1\nx = %2, y = %3").arg(name).arg(saved.x()).arg(saved.y()), globalPoint);
}

void MapEditor::EndDrag() {
    RecordDrag();
    Drag.End();
    view_.DrawOnTop(nullptr);
    if (DragHintWindow) DragHintWindow->hide();
}

void MapEditor::ShowPictureCorner(int row) {
    const PictureTile* tile = TileOf(row);
    if (!tile) return;
    view_.UpdateScrollRange();
    // Tile corners are map pixels: so is the part of the map in view.
    const QSize shown = view_.viewport()->size();
    const double zoom = view_.Zoom();
    const QSize visible(int(shown.width() / zoom), int(shown.height() / zoom));
    const QPoint corner(tile->Left(), tile->Top());
    if (QRect(QPoint(0, 0), visible).contains(corner)) return;
    // The corner comes a quarter of the view in from the top-left, so that
    // the picture and what lies around it show too.
    const int64_t x = int64_t(corner.x()) + view_.HorzScrollPosition() - visible.width() / 4;
    const int64_t y = int64_t(corner.y()) + view_.VertScrollPosition() - visible.height() / 4;
    view_.ScrollTo(int(std::clamp<int64_t>(x, 0, INT_MAX)), int(std::clamp<int64_t>(y, 0, INT_MAX)));
}
