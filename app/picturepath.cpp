#include "app/picturepath.h"

#include "lib/paths.h"

#include <algorithm>
#include <cmath>

std::string PicturePath(const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == ':') return name;
    // Maps made on Windows name pictures in sub-folders with '\'.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', kPathSeparator);
    return ProgramFolder() + kPathSeparator + "img" + kPathSeparator + relative + ".bmp";
}

bool NamesPictureFile(const std::string& path) { return !path.empty() && path[0] != ':'; }

std::string PercentText(double value) {
    // std::round takes halves away from zero: 12.5 gives 13, -12.5 gives -13.
    return std::to_string(static_cast<long long>(std::round(value))) + "%";
}
