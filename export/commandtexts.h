#pragma once
// Texts the command-line runs (export, tiles) say the same way: paths as
// the user knows them, the system's reasons in Russian, pictures that could
// not be read.

#include "export/mappictures.h"

#include <string>

// A 1251 path as the user knows it (UTF-8): a folder's stand-in under
// /proc/self/fd shown by the folder's real name.
std::string Shown(const std::string& path1251);

// An errno as a reason, in Russian.
std::string ErrorText(int error);

// Why the picture of a map line was not drawn.
std::string UnreadText(const std::string& line, const UnreadPicture& unread);
