#pragma once
// Reading many pictures' headers from one folder: the folder is opened once
// (an O_PATH handle) and each file is opened relative to it, so the path up
// to the folder is not walked again for every picture (the program folder's
// stand-in under /proc walks several levels). Files follow the folder if it
// is renamed meanwhile, as they do through the program folder's handle.

#include "picture/picturefile.h"

#include <string>

// The folder at path (1251) held open; -1 when it cannot be opened. Close
// with CloseFolder.
int OpenFolder(const std::string& path);
void CloseFolder(int folder);

// ReadPictureInfo for the file name (1251, no separator) in folder.
bool ReadPictureInfoIn(int folder, const std::string& name, PictureInfo& info);
