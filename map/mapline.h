#pragma once
// One line of a map file, "name|x|y": the picture's name and the map
// coordinates of its top-left corner. Every reader and writer of such a line
// goes through here, so the fields are cut and joined in one way only.

#include <QPoint>
#include <string>

// The picture's name: the text before the first '|' (the whole line without one).
std::string MapLineName(const std::string& line);
// The picture's place on the map, the second and third fields: digits and a
// leading minus count, anything else is dropped (none: 0), and the number is
// cut to its low 32 bits. Throws EConvertError (lib/textfields.h) for a number
// outside the signed 64-bit range.
int MapLineLeft(const std::string& line);
int MapLineTop(const std::string& line);
QPoint MapLinePosition(const std::string& line);
// The line that stores the picture name at position.
std::string MakeMapLine(const std::string& name, QPoint position);
// The line with its place changed to position; the name and anything after
// the place stay as written.
std::string MapLineMovedTo(const std::string& line, QPoint position);
