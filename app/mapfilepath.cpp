/*
 * Builds a map's .txt path in the program folder, turning '\' in the name into kPathSeparator.
 */
#include "app/mapfilepath.h"

#include "lib/paths.h"

#include <algorithm>

std::string MapFilePath(const std::string& name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', kPathSeparator);
    return ProgramFolder() + kPathSeparator + relative + ".txt";
}
