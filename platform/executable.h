#pragma once
#include <string>

// Full path (1251) of the running executable, from /proc/self/exe. A folder
// whose name 1251 cannot hold is given by its stand-in (foldernames.h).
std::string RunningExecutablePath();

// Tests point the program at a folder of their own by naming an executable
// path there; an empty text goes back to the real one.
void OverrideExecutablePath(const std::string& path1251);
