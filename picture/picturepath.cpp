/*
 * Builds picture paths as plain text, without checking that the file exists; names that stand for
 * no file skip the joining.
 */
#include "picture/picturepath.h"

#include "lib/paths.h"

#include <algorithm>
#include <string_view>

namespace {

bool NamesNoFile(const std::string& name) { return name.empty() || name[0] == ':'; }

}  // namespace

std::string PicturePath(const std::string& name) {
    // Checked here as well so that such a name does not cost a folder lookup.
    if (NamesNoFile(name)) return name;
    return PicturePathIn(ProgramFolder(), name);
}

std::string PicturePathIn(const std::string& programFolder, const std::string& name) {
    if (NamesNoFile(name)) return name;
    static constexpr std::string_view kFolder = "img";
    static constexpr std::string_view kExtension = ".bmp";
    std::string path;
    path.reserve(programFolder.size() + kFolder.size() + name.size() + kExtension.size() + 2);
    path.append(programFolder).append(1, kPathSeparator).append(kFolder).append(1, kPathSeparator);
    // Marks where the name starts, so a backslash in the program folder's own name survives while
    // "sub\tree" becomes "sub/tree.bmp".
    const size_t nameAt = path.size();
    path.append(name).append(kExtension);
    // Maps made on Windows name pictures in sub-folders with '\'.
    std::replace(path.begin() + std::ptrdiff_t(nameAt), path.end(), '\\', kPathSeparator);
    return path;
}

bool NamesPictureFile(const std::string& path) { return !path.empty() && path[0] != ':'; }
