#pragma once
// The words after "--align": the map, and "--fixed NAME", "--radius N" and
// "--dry-run" in any order, each option also as "--fixed=NAME".

#include "align/alignment.h"

#include <optional>
#include <string>
#include <vector>

struct AlignRequest {
    std::string Map;  // as typed (UTF-8): a map name, or a path to a map file
    std::string Fixed;  // the picture held where it is (UTF-8); empty: the first line's
    int Radius = AlignOptions{}.Radius;  // map pixels, on each axis
    bool DryRun = false;  // tell what would move, write nothing
};

// words: what follows --align. Gives what is wrong (in Russian, UTF-8), or
// none when request holds the command.
std::optional<std::string> ReadAlignArguments(const std::vector<std::string>& words, AlignRequest& request);
