#pragma once
// Exporting a map as one picture from the command line, without a window:
// the map read, its pictures composed and zoomed band by band and written
// to a PNG or BMP file that appears only when complete. What went wrong is
// said on standard error in Russian; the exit status tells the rest:
//   0  every picture of the map was drawn;
//   1  some pictures could not be read (each named, in file order; their
//      places left empty) or the map was read only in part; the file is written;
//   2  nothing was written: no such map, a wrong command line, nothing to
//      draw, a picture too large for its format, or the file could not be
//      written.

#include "export/bandrenderer.h"
#include "export/exportarguments.h"

#include <optional>
#include <ostream>

constexpr int kExportDone = 0;
constexpr int kExportInPart = 1;
constexpr int kExportFailed = 2;

// terminal: whether err is a terminal (the progress line shows only there).
int RunExport(const ExportRequest& request, std::ostream& err, bool terminal, const BandLimits& limits = {});

// What main does first: for --help, --export, --align, --tiles and a wrong command line, the
// whole run without a window, giving the exit status; likewise when the
// windows are asked for but there is no display to show them on; none when
// the windows are to open.
std::optional<int> RunCommandLineWithoutWindows(int argc, char** argv);
