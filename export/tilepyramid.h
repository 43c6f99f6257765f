#pragma once
// Writes a map's tile pyramid streamed from its pictures: bands of 256 rows
// of the top level composed as the one-picture export composes them (on a
// thread of their own), each band cut into tiles while it is reduced into
// the levels below, each of which cuts its own tiles whenever 256 of its
// rows are made. Tiles are encoded and written on every core. Memory is a
// few bands of the map's width, whatever its height: two bands of the top
// level being made and cut, one of each lower level (together less than
// one of the top), and two rows of sums a level.

#include "export/bandrenderer.h"
#include "export/tilelevels.h"
#include "export/tilesarguments.h"

#include <functional>
#include <memory>
#include <vector>

class TileFolder;

class TilePyramid {
public:
    // pictures: in file order; area: their bounds. threads: 0 for one a core.
    TilePyramid(const std::vector<PlacedPicture>& pictures, const MapRectangle& area, TileFormat format, int quality,
                int threads = 0);
    ~TilePyramid();

    const TileLevels& Levels() const { return levels_; }

    // Writes every tile into the folder's levels ("z/x/y.png"), telling
    // progress(rows of the top level done, all of them) as bands are cut;
    // when it answers false the rest is not made (Error() is ECANCELED).
    // False when a tile could not be written (Error() says why). An exception
    // while composing (no memory) reaches the caller.
    bool Write(TileFolder& folder, const std::function<bool(int64_t, int64_t)>& progress);

    // errno of the first failure (ENOMEM for an encoder without memory).
    int Error() const { return error_; }
    // The pictures that could not be read while drawing (indexes into the
    // pictures given), in file order.
    std::vector<size_t> Failed() const;

private:
    struct Level;

    const std::vector<PlacedPicture>& pictures_;
    MapRectangle area_;
    TileLevels levels_;
    TileFormat format_;
    int quality_;
    int threads_;
    int error_ = 0;
    std::unique_ptr<BandRenderer> renderer_;
};
