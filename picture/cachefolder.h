#pragma once
// The user's cache folder for what the program can always make again:
// $XDG_CACHE_HOME/zemlevid, or ~/.cache/zemlevid when that is unset or not
// an absolute path (as the XDG base directory rules say).

#include <string>

// The folder as a path for the system (not 1251: it comes from the
// environment as it is). Empty when neither variable gives one.
std::string DefaultCacheFolder();

// Makes the folder and its missing parents (mode 0700: what is cached of a
// person's pictures is theirs alone) and says whether files can be made in
// it now. Never changes a folder that is there already.
bool PrepareCacheFolder(const std::string& folder);
