#pragma once
// The page that shows a pyramid in a browser: index.html with Leaflet
// (Debian's libjs-leaflet) copied beside it, so the folder works opened
// from the disk and on any web server as it is. Pan, wheel zoom, the map's
// name as the title, and the map pixel under the pointer (at 100 %, as the
// map file stores places). The view is kept in the address ("#zoom/x/y",
// map pixels), so a link shows the same place.

#include <cstdint>
#include <optional>
#include <string>

// Where Debian installs Leaflet.
inline constexpr const char* kLeafletFolder = "/usr/share/javascript/leaflet";

struct ViewerPyramid {
    std::string Name;  // UTF-8
    int64_t Width = 0, Height = 0;  // map pixels at the top level
    int64_t Left = 0, Top = 0;      // the map coordinates of the top-left pixel
    int TopLevel = 0;
    std::string Extension;  // "png" or "jpg"
};

std::string ViewerPage(const ViewerPyramid& pyramid);

class TileFolder;

// Copies Leaflet's script, style and pictures into folder/leaflet. Gives
// what went wrong (Russian, UTF-8), none when copied.
std::optional<std::string> CopyLeaflet(TileFolder& folder, const std::string& from = kLeafletFolder);

// Whether Leaflet is where CopyLeaflet takes it from.
bool LeafletInstalled(const std::string& from = kLeafletFolder);
