#pragma once
// What the cutter needs of the open map to put a cut page's pieces on it.
// The editor implements it and hands it over; the cutter knows no more of
// the editor than this.

#include <QPoint>
#include <string>
#include <vector>

struct PieceOnMap {
    std::string Name;  // the picture's short name, Windows-1251
    QPoint Place;      // its top-left corner in map coordinates
};

class PageCutMap {
public:
    virtual ~PageCutMap() = default;
    // The open map's name; empty when no map is open.
    virtual std::string MapName() const = 0;
    // Where a page's first piece goes unless told otherwise.
    virtual QPoint FirstFreePlace() const = 0;
    // The pieces' lines added at the map's end as one change (one undo
    // step), and the map written once, as adding a picture writes it.
    virtual void AddPieces(const std::vector<PieceOnMap>& pieces) = 0;
};
