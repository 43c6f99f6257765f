#pragma once
// Where a map's pictures live: "<program folder>/img/<name>.bmp". A '\' in the
// name separates folders as '/' does. Find the file with PictureFinder, which
// also ignores letter case as Windows does.
//
// A name whose first character is a colon is not made into an img path: it
// comes back unchanged and names no picture file at all. Loading it reports
// the picture missing; saving under it (the picture cutter) must fail as a
// write to a path that cannot be created. Test with NamesPictureFile before
// handing a path to any file or image routine: Qt would read ":name" from the
// resources compiled into the program, and a relative ":name" would depend on
// the current directory.

#include <string>

// The picture file of a name; empty for an empty name.
std::string PicturePath(const std::string& name);
// The same with the program folder given: for the many paths of one opening,
// the folder looked up once.
std::string PicturePathIn(const std::string& programFolder, const std::string& name);

// False for the empty path and for a path that begins with a colon.
bool NamesPictureFile(const std::string& path);
