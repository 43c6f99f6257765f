#include "app/picturepath.h"

#include "lib/paths.h"

#include <cmath>

std::string PicturePath(const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == ':') return name;
    return ProgramFolder() + kPathSeparator + "img" + kPathSeparator + name + ".bmp";
}

bool NamesPictureFile(const std::string& path) { return !path.empty() && path[0] != ':'; }

std::string PercentText(double value) {
    // std::round takes halves away from zero: 12.5 gives 13, -12.5 gives -13.
    return std::to_string(static_cast<long long>(std::round(value))) + "%";
}
