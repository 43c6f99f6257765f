#pragma once
// The map a command-line run makes something of (one picture, tiles): read
// as the editor reads it, its pictures placed, and what went wrong said the
// same way by every run.

#include "export/mappictures.h"
#include "map/mapfile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using SayLine = std::function<void(const std::string&)>;

// A picture that was not drawn, said after the run in line order.
struct PictureTrouble {
    size_t Line = 0;
    std::string Text;
};

struct CommandMap {
    MapFile File;
    MapPictures Pictures;
    std::vector<PictureTrouble> Troubles;  // the pictures that could not be read
    bool ReadInPart = false;
};

// The map typed on the command line, or none after saying why nothing can
// be made of it (ending with `nothingWritten`, such as "файл не записан").
// A map read in part is said (ending with `madeFromWhatWasRead`) and kept.
std::optional<CommandMap> ReadCommandMap(const std::string& typedUtf8, const SayLine& say,
                                         const std::string& madeFromWhatWasRead, const std::string& nothingWritten);

// The run's exit status once it has made what it could (`result`): the
// map's troubles (those the run added too) said in line order, then the
// run's last messages.
int EndCommandRun(int result, CommandMap& map, const std::vector<std::string>& lastMessages, const SayLine& say);
