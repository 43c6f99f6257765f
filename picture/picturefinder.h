#pragma once
// Finds picture files as Windows would open them: whatever the letter case of
// the file's name and of every folder on the way ("IMG" for "img", "Ёлка" for
// "ёлка"), with '\' and '/' both taken as separators. Each folder is listed
// once however many pictures are looked up in it, so one finder serves one
// opening; a folder changed afterwards needs a new finder.

#include "lib/paths.h"

#include <map>
#include <memory>
#include <string>

class PictureFinder {
public:
    // The real path of the picture file at path, or empty when there is none.
    std::string Find(const std::string& path);

    // Where a picture written to path belongs: the file that is there whatever
    // its case; otherwise path with each folder that exists under another case
    // spelled as it is on disk, and the folders still missing as given.
    std::string WritePath(const std::string& path);

private:
    // The folder's real path, or empty when it does not exist.
    std::string RealFolder(const std::string& folder);
    std::string RealFolderOrAsGiven(const std::string& folder);
    const NoCaseFolder& Listing(const std::string& realFolder);

    std::map<std::string, std::string> realFolders_;  // folder as asked -> real folder
    std::map<std::string, std::unique_ptr<NoCaseFolder>> listings_;
};
