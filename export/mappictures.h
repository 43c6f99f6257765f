#pragma once
// A map's lines made into the pictures an export draws: each line's picture
// found as the map view finds it (the img rule, whatever the letter case of
// names and folders, '\' as a separator) and its header read; the pixels are
// read later, band by band.

#include "picture/bmplayout.h"
#include "lib/textlist.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PlacedPicture {
    size_t Line = 0;  // from 0, in file order
    // The top-left corner on the map, as the map view places it: each
    // coordinate cut to its low 32 bits.
    int64_t Left = 0;
    int64_t Top = 0;
    std::string RealPath;  // 1251
    BmpLayout Layout;
};

struct UnreadPicture {
    size_t Line = 0;
    std::string Path;      // as the img rule gives it (1251); empty for an empty name
    std::string RealPath;  // the file found there, which is no picture we read; empty: none
};

// A line whose coordinate does not fit 64 bits.
struct BadMapLine {
    size_t Line = 0;
    std::string Reason;
};

struct MapPictures {
    std::vector<PlacedPicture> Placed;  // file order
    std::vector<UnreadPicture> Unread;  // file order
    std::optional<BadMapLine> Bad;      // set: nothing else is to be trusted
};

MapPictures PlaceMapPictures(const TextList& lines);

// The smallest rectangle holding every placed picture; empty (all zero) when
// there is none.
struct MapRectangle {
    int64_t Left = 0, Top = 0, Width = 0, Height = 0;
};
MapRectangle BoundsOf(const std::vector<PlacedPicture>& pictures);
