#pragma once
// Folders whose names 1251 cannot hold ("josé", Greek letters, bytes that are
// no UTF-8 at all). Paths live in memory as 1251 text, so such a folder gets a
// stand-in that 1251 holds: "/proc/self/fd/N", the path of a handle the
// program keeps open on the folder. Linux itself resolves that path to the
// folder, so everything built on it reads and writes there, and a '?' left by
// a lossy conversion never turns into a folder of its own. Texts shown to the
// user carry the real name again (ToQString, FromQString).

#include <QString>
#include <string>

// The 1251 name of a folder that Linux names in UTF-8 (no separator at the
// end): the same text when 1251 holds it letter for letter, its stand-in
// otherwise. The same folder always gets the same stand-in. A folder that
// cannot be opened gets a stand-in under which nothing can be found or
// created.
std::string FolderName1251(const std::string& folderUtf8);

// Every stand-in in text replaced by its folder's real name, for showing.
QString WithRealFolderNames(const QString& text);
// A path as the user sees it, a leading real folder name that has a
// stand-in replaced by the stand-in.
QString WithFolderStandIns(const QString& path);
