#pragma once
// Finds picture files whatever the letter case of their names, as Windows
// would, listing each folder once however many pictures are looked up in it.
// One finder serves one opening; a folder changed afterwards needs a new one.

#include "lib/paths.h"

#include <map>
#include <memory>
#include <string>

class PictureFinder {
public:
    // The real path of the picture file at path, or empty when there is none.
    std::string Find(const std::string& path);

private:
    std::map<std::string, std::unique_ptr<NoCaseFolder>> folders_;
};
