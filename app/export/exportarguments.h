#pragma once
// The command line. Without arguments (or with only what Qt takes for
// itself) the program opens its windows; "--help" prints the usage;
// "--export MAP OUTPUT [--zoom PERCENT]" writes the assembled map as one
// picture and opens no window.

#include <string>
#include <vector>

struct ExportRequest {
    std::string Map;     // as typed (UTF-8): a map name, or a path to a map file
    std::string Output;  // as typed (UTF-8)
    int Percent = 100;
};

struct CommandLine {
    enum class Kind { Windows, Help, Export, Wrong } What = Kind::Windows;
    ExportRequest Export;
    std::string Error;  // for Wrong: what is wrong, in Russian (UTF-8)
};

// arguments: argv[1] on, as given.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The usage, in Russian (UTF-8), for --help and after a wrong command line.
std::string UsageText();

constexpr int kMinPercent = 1;
constexpr int kMaxPercent = 10000;
