#include "app/picturefinder.h"

#include "app/picturepath.h"

std::string PictureFinder::Find(const std::string& path) {
    if (!NamesPictureFile(path)) return {};
    const PathParts parts = SplitPath(path);
    auto& folder = folders_[parts.Folder];
    if (!folder) folder = std::make_unique<NoCaseFolder>(parts.Folder);
    return folder->Find(ExtractName(path));
}
