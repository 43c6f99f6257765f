#pragma once
// Writing a map's tile pyramid from the command line, without a window:
// the map read as the export reads it, the pyramid streamed into a new
// folder beside the one named, with its viewer page, and the folder renamed
// into place once complete. What went wrong is said on standard error in
// Russian; the exit status is the export's:
//   0  every picture of the map was drawn;
//   1  some pictures could not be read (each named, in file order; their
//      places left empty) or the map was read only in part; the folder is written;
//   2  nothing was written: no such map, a wrong command line, nothing to
//      draw, a folder that is not ours in the way, or the folder could not
//      be written.

#include "export/tilesarguments.h"

#include <ostream>

// terminal: whether err is a terminal (the progress line shows only there).
// threads: tile encoders, 0 for one a core.
int RunTiles(const TilesRequest& request, std::ostream& err, bool terminal, int threads = 0);
