#pragma once
// Texts live in memory as Windows-1251 bytes. These are the only borders where
// they become Unicode: QString for what is shown or typed, UTF-8 for the paths
// handed to Linux. Every byte has a Unicode stand-in (the undefined 0x98 maps to
// U+0098), so a byte string survives any round trip through these functions.
// A pure codec: texts that may hold paths are shown through
// platform/shownpaths.h, which puts real folder names in for their stand-ins.

#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view text1251);
std::string FromQString(const QString& text);  // characters 1251 lacks become '?'

std::string ToUtf8(std::string_view text1251);
std::string FromUtf8(std::string_view utf8);   // characters 1251 lacks become '?'

// Whether 1251 holds this UTF-8 text letter for letter (FromUtf8 loses nothing).
bool Holds1251(std::string_view utf8);

// A fixed UI text written in the source as UTF-8, as a 1251 string.
inline std::string Text1251(const char* utf8) { return FromUtf8(utf8); }
