#pragma once
// One press-and-drag on the map view: what it moves (the selected picture or
// the whole field) and how far it has moved it, so that each pointer movement
// becomes one step and Esc can take the whole drag back. Steps are map
// pixels: at a zoom other than 100 % the pointer's movement is divided by the
// zoom, counted from the press (or the last change of zoom), so that the
// picture keeps to the pointer without rounding errors adding up.
//
//   drag.Begin(TileDrag::Kind::Picture, index, pointer);
//   QPoint step = drag.Follow(pointerNow, zoom);  // move by step
//   QPoint back = drag.Undo();                    // move by back: where it began
//   drag.End();

#include <QPoint>

class TileDrag {
public:
    enum class Kind { None, Picture, Field };

    // index: the picture the drag moves (Picture), or the one it reports (-1: none).
    void Begin(Kind kind, int index, QPoint pointer);
    // The map pixels to move since the last step, the pointer now at pointer
    // on a view at zoom; counted as moved.
    QPoint Follow(QPoint pointer, double zoom = 1.0);
    // The movement that takes everything back to where the drag began; the
    // drag is over.
    QPoint Undo();
    void End();

    bool Active() const { return kind_ != Kind::None; }
    Kind What() const { return kind_; }
    int Index() const { return index_; }

private:
    Kind kind_ = Kind::None;
    int index_ = -1;
    QPoint last_;
    QPoint moved_;
    // Since the zoom last changed: the pointer's movement and the map
    // pixels given for it.
    double zoom_ = 1.0;
    QPoint pointerSince_;
    QPoint givenSince_;
};
