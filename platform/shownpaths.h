#pragma once
// Texts between the user and the file system. Paths in memory may begin with
// a folder's stand-in (platform/foldernames.h); what the user sees carries
// the folder's real name instead, and a path the user picks (in the open-file
// dialog) gets the stand-in back, so that it still leads to its file. Texts
// that hold no path go through the plain codec (platform/text1251.h).

#include <QString>
#include <string>
#include <string_view>

// A 1251 text to show: every folder stand-in in it shown by its real name.
QString ShownText(std::string_view text1251);

// A path the user picked, as 1251: a folder that has a stand-in given by it.
std::string PathFromShown(const QString& path);
