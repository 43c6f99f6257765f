#pragma once
// The tile pyramid of placed pictures written into a folder, complete or not
// at all: the pyramid streamed into a new folder beside it, the viewer page
// and Leaflet added, the mark written, and the folder put in place. What the
// command line and the editor both run; each reads its map its own way and
// tells the outcome its own way.

#include "export/commandmap.h"
#include "export/mappictures.h"
#include "export/tilesarguments.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TilesTarget {
    std::string Folder1251;  // the pyramid's folder, absolute
    std::string Title;       // the map's name on the page (UTF-8)
    TileFormat Format = TileFormat::Png;
    int Quality = kDefaultQuality;
    int Threads = 0;  // tile encoders, 0 for one a core
};

// The map's name for the page: its file's name without ".txt".
std::string TilesTitle(const std::string& mapPath1251);

// Why nothing can be written at the folder before any work (Leaflet
// missing, a folder not ours in the way), in Russian (UTF-8), ending with
// "ничего не записано"; none when the pyramid may go there.
std::optional<std::string> TilesFolderRefusal(const std::string& folder1251);

struct TilesMade {
    int Status = 0;  // kExportDone, or kExportFailed: nothing written
    bool Stopped = false;  // progress answered false: nothing written
    // What to say after the pictures' troubles (UTF-8): why nothing was
    // written, or where an old pyramid was left.
    std::vector<std::string> Messages;
};

// Writes the pyramid of placed (in file order). progress(top-level rows
// done, all of them) is called on the calling thread as bands are cut;
// false stops the run and leaves no folder. Pictures that could not be
// read are added to troubles (their places left empty).
TilesMade MakeTilePyramid(const TilesTarget& target, const std::vector<PlacedPicture>& placed,
                          std::vector<PictureTrouble>& troubles,
                          const std::function<bool(int64_t done, int64_t total)>& progress);
