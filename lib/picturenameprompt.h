#pragma once
// Asking for a picture by its short name, the name map lines give (the
// file img/<name>.bmp under the program folder). «Обзор...» opens a file
// dialog; a file chosen inside the picture folder goes into the field as its
// short name (img/скан-1-1.bmp → скан-1-1), one outside it is told plainly,
// since a map line can only name pictures in that folder.

#include <QString>
#include <string>

enum class PictureBrowse { Open, Save };

// Like InputFileName; the empty text when cancelled. Save: the dialog asks
// for a file to save (a new name accepted), starting in the picture folder.
std::string InputPictureName(const std::string& caption, const std::string& prompt, PictureBrowse browse);

// The short name (Windows-1251, subfolders joined by '\') of a file chosen
// in a dialog; false and why (Windows-1251) when it is not a BMP inside the
// picture folder.
bool ShortPictureName(const QString& chosen, std::string& name, std::string& why);
