#pragma once
// Which map file an export reads. A text with a '/' is a path to a map file
// (from the current folder when relative). Any other text is a map name,
// looked up as «Перейти (открыть)» looks up the selector's text: the
// program folder, the name and ".txt", whatever the letter case; when the
// program folder has no such map and the text itself ends in ".txt", the
// file of that name in the current folder is read instead.

#include "map/mapfile.h"

#include <optional>
#include <string>

// The map file read (its path, 1251: the file read, or the one looked for),
// as the editor reads one: a save writes only over what was read.
MapFile ReadMapToExport(const std::string& typedUtf8);

// A path typed on the command line (UTF-8), made absolute against the
// current folder and turned into the program's 1251 form; none when its
// file name cannot be written in 1251. Call before anything changes the
// current folder (the case-insensitive look-up does).
std::optional<std::string> TypedPath1251(const std::string& typedUtf8);
