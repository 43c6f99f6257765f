#pragma once
// Folders whose names 1251 cannot hold ("josé", Greek letters, bytes that are
// no UTF-8 at all). Paths live in memory as 1251 text, so such a folder gets a
// stand-in that 1251 holds: "/proc/self/fd/N", the path of a handle the
// program keeps open on the folder. Linux itself resolves that path to the
// folder, so everything built on it reads and writes there, and a '?' left by
// a lossy conversion never turns into a folder of its own. Since the handle
// holds the folder itself, not its name, paths built on a stand-in follow the
// folder when it is renamed, and lead nowhere once it is removed. Texts shown
// to the user carry the folder's real name again (platform/shownpaths.h).

#include <QString>
#include <string>

// The 1251 name of a folder that Linux names in UTF-8 (no separator at the
// end): the same text when 1251 holds it letter for letter, its stand-in
// otherwise. The same folder always gets the same stand-in. A folder that
// cannot be opened gets a stand-in under which nothing can be found or
// created.
std::string FolderName1251(const std::string& folderUtf8);

// A stand-in for the folder whatever its name, for a folder whose files must
// follow it wherever it is renamed (the program folder).
std::string HeldFolderName1251(const std::string& folderUtf8);

// Every stand-in in text replaced by its folder's real name, for showing:
// the name it has now, or the one it had when it is gone.
QString WithRealFolderNames(const QString& text);
// A path as the user sees it, a leading real folder name that has a
// stand-in replaced by the stand-in.
QString WithFolderStandIns(const QString& path);
