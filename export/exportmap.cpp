/*
 * Turns what was typed on the command line into a loaded map file or an absolute 1251 path. A bare
 * map name is tried in one folder after another, and the typed path is resolved before the first
 * look-up.
 */
#include "export/exportmap.h"

#include "lib/paths.h"
#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <climits>
#include <unistd.h>

namespace {

bool EndsWithTxt(const std::string& text) {
    // Something must stand before the ending: ".txt" alone does not count.
    return text.size() > 4 && LowerCase1251(text.substr(text.size() - 4)) == ".txt";
}

}  // namespace

std::optional<std::string> TypedPath1251(const std::string& typedUtf8) {
    std::string path = typedUtf8;
    if (path.empty()) return std::nullopt;
    if (path[0] != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) return std::nullopt;
        path = std::string(here) + (std::string(here) == "/" ? "" : "/") + path;
    }
    // The path is absolute by now, so a slash is found; "/a.png" gives an empty folder and the
    // name "a.png".
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
    if (!Holds1251(name)) return std::nullopt;
    // A folder 1251 cannot name gets the stand-in every path of ours uses.
    return (folder.empty() ? std::string() : FolderName1251(folder)) + "/" + FromUtf8(name);
}

MapFile ReadMapToExport(const std::string& typedUtf8) {
    if (typedUtf8.find('/') != std::string::npos) {
        const std::optional<std::string> path = TypedPath1251(typedUtf8);
        if (!path) return MapFile();
        MapFile map(*path);
        map.Load();
        return map;
    }
    // Taken now: the look-ups below move the current folder.
    const std::optional<std::string> here = EndsWithTxt(typedUtf8) ? TypedPath1251(typedUtf8) : std::nullopt;
    const std::string inProgramFolder = ProgramFolder() + kPathSeparator + FromUtf8(typedUtf8) + ".txt";
    // A name 1251 cannot hold names no map.
    if (Holds1251(typedUtf8)) {
        MapFile map(inProgramFolder);
        map.Load();
        // Only a missing file sends the search on; one that is there but could not be read is
        // returned, so that another map is not exported in its place.
        if (map.How() != TextListRead::Missing || !here) return map;
    }
    if (here) {
        MapFile local(*here);
        local.Load();
        if (local.How() != TextListRead::Missing) return local;
    }
    // Left unloaded; it only carries the path that was looked for.
    return MapFile(inProgramFolder);
}
