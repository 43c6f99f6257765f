#pragma once
#include <string>

// Full path (1251) of the running executable. Its folder, the program folder,
// is looked up once per run (from /proc/self/exe) and held open: the path
// begins with the folder's stand-in (foldernames.h), so every file built on it
// follows the folder if it is renamed while the program runs, and none can be
// made once it is removed, not even in a new folder of the old name.
std::string RunningExecutablePath();

// Tests point the program at a folder of their own by naming an executable
// path there, taken as it is written; an empty text goes back to the real one.
void OverrideExecutablePath(const std::string& path1251);

// Tests: the program's own look-up, for an executable at pathUtf8 instead of
// the running one; its folder is held as the real one is.
void HoldExecutablePath(const std::string& pathUtf8);
