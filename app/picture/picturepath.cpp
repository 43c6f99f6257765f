/*
 * Turns a picture name into its .bmp path under the program's img folder; empty names and those
 * starting with ':' pass through unchanged and count as no file.
 */
#include "app/picture/picturepath.h"

#include "lib/paths.h"

#include <algorithm>

std::string PicturePath(const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == ':') return name;
    // Maps made on Windows name pictures in sub-folders with '\'.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', kPathSeparator);
    return ProgramFolder() + kPathSeparator + "img" + kPathSeparator + relative + ".bmp";
}

bool NamesPictureFile(const std::string& path) { return !path.empty() && path[0] != ':'; }
