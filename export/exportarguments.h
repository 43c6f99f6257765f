#pragma once
// The command line. Without arguments (or with only what Qt takes for
// itself, such as -platform or -style) the program opens its windows;
// "--help" (or "-h") prints the usage; "--export MAP OUTPUT [--zoom
// PERCENT]" writes the assembled map as one picture and opens no window;
// "--align MAP …" aligns the map's pictures to each other, also without
// one; "--tiles MAP FOLDER …" writes the map as a web tile pyramid. Anything else is wrong and opens nothing: an unknown option, a word,
// or --export, --align or --tiles after anything (a script would wait for a command
// that a window took instead).

#include "export/alignarguments.h"
#include "export/tilesarguments.h"

#include <string>
#include <vector>

struct ExportRequest {
    std::string Map;     // as typed (UTF-8): a map name, or a path to a map file
    std::string Output;  // as typed (UTF-8)
    int Percent = 100;
};

struct CommandLine {
    enum class Kind { Windows, Help, Export, Align, Tiles, Wrong } What = Kind::Windows;
    ExportRequest Export;
    AlignRequest Align;
    TilesRequest Tiles;
    std::string Error;  // for Wrong: what is wrong, in Russian (UTF-8)
    // For Windows: the platform and the display asked for on the command line
    // (Qt's -platform and -display), empty when not given.
    std::string Platform, Display;
};

// arguments: argv[1] on, as given.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The usage, in Russian (UTF-8), for --help and after a wrong command line.
std::string UsageText();

constexpr int kMinPercent = 1;
constexpr int kMaxPercent = 10000;
