/*
 * Fills a fixed HTML page with a pyramid's name, size, origin and top level, and copies Leaflet
 * into the tile folder, where the page finds it by a relative path. The page shows the tiles lying
 * next to it, tells the map pixel under the mouse and keeps the view in the address after "#".
 * ViewerPage only makes text; CopyLeaflet does the reading and writing of files.
 */
#include "export/viewerpage.h"

#include "export/tilefolder.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Works a character at a time, so the & of an entity just made is not escaped again: "A & B"
// becomes "A &amp; B".
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A JavaScript string literal; "</" is broken so it cannot end the script.
std::string ScriptString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '<') out += "\\u003c";
        else out += c;
    }
    return out + "\"";
}

// The search goes on after the text put in, so a replacement that holds its own placeholder does
// not loop without end. from must not be empty.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Leaflet's CRS.Simple with level TOP at one map pixel per screen pixel:
// map.project(latlng, TOP) is the pixel of the top level.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<link rel="stylesheet" href="leaflet/leaflet.css">
<style>
html, body, #map { height: 100%; margin: 0; }
#map { background: #fff; }
.zemlevid-box { background: rgba(255, 255, 255, 0.85); padding: 2px 8px; border-radius: 4px;
  font: 13px/1.5 sans-serif; color: #222; }
</style>
</head>
<body>
<div id="map"></div>
<script src="leaflet/leaflet.js"></script>
<script>
(function () {
  var pyramid = {name: @NAME@, width: @WIDTH@, height: @HEIGHT@, left: @LEFT@, top: @TOP@,
                 level: @LEVEL@, extension: "@EXTENSION@"};
  var level = pyramid.level;
  var map = L.map("map", {crs: L.CRS.Simple, minZoom: 0, maxZoom: level + 3, attributionControl: false});
  var bounds = L.latLngBounds(map.unproject([0, pyramid.height], level), map.unproject([pyramid.width, 0], level));
  // Edge tiles are whole 256 x 256 tiles, padded with background.
  L.tileLayer("{z}/{x}/{y}." + pyramid.extension, {tileSize: 256, minZoom: 0, maxNativeZoom: level,
    maxZoom: level + 3, noWrap: true, bounds: bounds}).addTo(map);
  map.setMaxBounds(bounds.pad(0.5));

  function box(position, text) {
    var control = L.control({position: position});
    var div = L.DomUtil.create("div", "zemlevid-box");
    div.textContent = text;
    control.onAdd = function () { return div; };
    control.addTo(map);
    return div;
  }
  box("topright", pyramid.name);
  var place = box("bottomleft", "");
  place.id = "zemlevid-place";

  // Map pixels as the map file counts them: at 100 %, from the map's origin.
  function mapPixel(latlng) {
    var p = map.project(latlng, level);
    return {x: Math.floor(p.x) + pyramid.left, y: Math.floor(p.y) + pyramid.top};
  }
  map.on("mousemove", function (e) {
    var p = mapPixel(e.latlng);
    place.textContent = "x: " + p.x + "   y: " + p.y;
  });
  map.on("mouseout", function () { place.textContent = ""; });

  // "#zoom/x/y": the zoom and the map pixel in the middle of the view.
  function fromAddress() {
    var parts = location.hash.replace(/^#/, "").split("/").map(Number);
    if (parts.length !== 3 || parts.some(isNaN)) return false;
    map.setView(map.unproject([parts[1] - pyramid.left, parts[2] - pyramid.top], level), parts[0]);
    return true;
  }
  if (!fromAddress()) map.fitBounds(bounds);
  window.addEventListener("hashchange", fromAddress);
  map.on("moveend", function () {
    var p = mapPixel(map.getCenter());
    history.replaceState(null, "", "#" + map.getZoom() + "/" + p.x + "/" + p.y);
  });
})();
</script>
</body>
</html>
)";

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // An empty file counts as read: putting nothing out marks only text as failed, not in.
    text << in.rdbuf();
    bytes = text.str();
    return bool(in) || in.eof();
}

// The plain files of a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            struct stat info {};
            const std::string name = entry->d_name;
            // stat follows links, so a link to a file counts as one; ".", ".." and subfolders fall
            // out here.
            if (stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
        }
        closedir(dir);
    }
    // A folder that cannot be opened gives no names, the same as an empty one, and CopyLeaflet
    // then goes on without images.
    return names;
}

}  // namespace

std::string ViewerPage(const ViewerPyramid& pyramid) {
    std::string page = kPage;
    // The name goes in twice, escaped for where it lands: entities in the title, a string literal
    // in the script, where entities would not be read back.
    Replace(page, "@TITLE@", HtmlEscaped(pyramid.Name));
    Replace(page, "@NAME@", ScriptString(pyramid.Name));
    Replace(page, "@WIDTH@", std::to_string(pyramid.Width));
    Replace(page, "@HEIGHT@", std::to_string(pyramid.Height));
    // The page adds the origin to the pixel under the mouse and takes it off again when reading an
    // address: with left -40, pixel 100 shows as x 60, and 60 in the address leads back to 100.
    Replace(page, "@LEFT@", std::to_string(pyramid.Left));
    Replace(page, "@TOP@", std::to_string(pyramid.Top));
    // The page zooms three levels past the top one by stretching its tiles: with top level 5 it
    // goes to zoom 8, where a map pixel is 8 screen pixels wide.
    Replace(page, "@LEVEL@", std::to_string(pyramid.TopLevel));
    Replace(page, "@EXTENSION@", pyramid.Extension);
    return page;
}

bool LeafletInstalled(const std::string& from) {
    struct stat info {};
    return stat((from + "/leaflet.js").c_str(), &info) == 0 && stat((from + "/leaflet.css").c_str(), &info) == 0;
}

std::optional<std::string> CopyLeaflet(TileFolder& folder, const std::string& from) {
    // The minified script where there is one: a third of the size.
    std::string script, style;
    if (!ReadWhole(from + "/leaflet.min.js", script) && !ReadWhole(from + "/leaflet.js", script))
        return "нет " + from + "/leaflet.js (пакет libjs-leaflet)";
    if (!ReadWhole(from + "/leaflet.css", style)) return "нет " + from + "/leaflet.css (пакет libjs-leaflet)";
    // Script and style are both read by now, so a missing one is found before anything of Leaflet
    // is written. Parents are made first, and either script goes in as leaflet.js, the name the
    // page asks for.
    if (!folder.MakeFolder("leaflet") || !folder.MakeFolder("leaflet/images") ||
        !folder.WriteFile("leaflet/leaflet.js", script) || !folder.WriteFile("leaflet/leaflet.css", style))
        return std::string();
    // leaflet.css names its images relative to itself, so they go into images beside it.
    for (const std::string& name : FilesIn(from + "/images")) {
        std::string bytes;
        if (!ReadWhole(from + "/images/" + name, bytes)) return "не удалось прочитать " + from + "/images/" + name;
        if (!folder.WriteFile("leaflet/images/" + name, bytes)) return std::string();
    }
    return std::nullopt;
}
