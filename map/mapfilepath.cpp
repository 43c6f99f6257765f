/*
 * Builds full paths under the program folder from a map's name, turning each backslash into the
 * platform's separator and appending the extension.
 */
#include "map/mapfilepath.h"

#include "lib/paths.h"
#include "platform/text1251.h"

#include <algorithm>

std::string MapFilePath(const std::string& name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', kPathSeparator);
    return ProgramFolder() + kPathSeparator + relative + ".txt";
}

std::string CatalogueFilePath() { return ProgramFolder() + kPathSeparator + Text1251("Список карт.txt"); }
