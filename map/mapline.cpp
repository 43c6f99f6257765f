/*
 * Reads and builds map lines of the form name|left|top, where further fields may follow.
 */
#include "map/mapline.h"

#include "picture/wrap32.h"
#include "lib/textfields.h"

namespace {

constexpr char kSeparator = '|';

int NumberField(const std::string& line, uint8_t field) {
    // A missing or empty field reads as 0. A number beyond 64 bits makes ParseNumber throw, and
    // that passes through to the caller.
    return Wrap32(ParseNumber(ExtractField(line, field, kSeparator)));
}

}  // namespace

std::string MapLineName(const std::string& line) { return ExtractField(line, 1, kSeparator); }

int MapLineLeft(const std::string& line) { return NumberField(line, 2); }

int MapLineTop(const std::string& line) { return NumberField(line, 3); }

QPoint MapLinePosition(const std::string& line) {
    const int left = MapLineLeft(line);
    return {left, MapLineTop(line)};
}

std::string MakeMapLine(const std::string& name, QPoint position) {
    return name + kSeparator + std::to_string(position.x()) + kSeparator + std::to_string(position.y());
}

std::string MapLineMovedTo(const std::string& line, QPoint position) {
    // Whatever a person wrote after the place (a note, a fourth field) stays.
    size_t rest = line.find(kSeparator);
    // Steps from the first separator to the third. In "a|1|2|note" that leaves "|note", so a move
    // to 7, 8 gives "a|7|8|note"; with fewer separators nothing is appended.
    for (int field = 0; field < 2 && rest != std::string::npos; ++field) rest = line.find(kSeparator, rest + 1);
    return MakeMapLine(MapLineName(line), position) + (rest == std::string::npos ? std::string() : line.substr(rest));
}
