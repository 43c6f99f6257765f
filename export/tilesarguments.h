#pragma once
// The words after "--tiles": the map, the folder, and "--format png|jpeg"
// and "--quality Q" in any order, each option also as "--format=png".

#include <optional>
#include <string>
#include <vector>

enum class TileFormat { Png, Jpeg };

constexpr int kLeastQuality = 1;
constexpr int kMostQuality = 100;
constexpr int kDefaultQuality = 85;

struct TilesRequest {
    std::string Map;     // as typed (UTF-8): a map name, or a path to a map file
    std::string Folder;  // as typed (UTF-8)
    TileFormat Format = TileFormat::Png;
    int Quality = kDefaultQuality;  // JPEG only
};

// words: what follows --tiles. Gives what is wrong (in Russian, UTF-8), or
// none when request holds the command.
std::optional<std::string> ReadTilesArguments(const std::vector<std::string>& words, TilesRequest& request);
