/*
 * Turns map lines into positioned pictures with their headers read, and measures the rectangle
 * they cover. Each line goes to Placed or Unread; the first bad coordinate stops the walk and
 * leaves the lists as far as they got, with Bad set.
 */
#include "export/mappictures.h"

#include "export/bmpsource.h"
#include "map/mapline.h"
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "lib/textfields.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

struct Header {
    bool Read = false;
    std::string RealPath;
    BmpLayout Layout;
};

}  // namespace

MapPictures PlaceMapPictures(const TextList& lines) {
    MapPictures pictures;
    PictureFinder finder;
    // Lines naming one file read its header once.
    std::unordered_map<std::string, Header> headers;
    for (size_t i = 0; i < lines.size(); ++i) {
        PlacedPicture placed;
        placed.Line = i;
        try {
            placed.Left = MapLineLeft(lines[i]);
            placed.Top = MapLineTop(lines[i]);
        } catch (const EConvertError& error) {
            pictures.Bad = BadMapLine{i, error.what()};
            return pictures;
        }
        const std::string path = PicturePath(MapLineName(lines[i]));
        // try_emplace leaves an existing entry alone, so added is true just for the first line
        // naming this path; a failed read is remembered as well and not tried again.
        auto [known, added] = headers.try_emplace(path);
        Header& header = known->second;
        if (added) {
            header.RealPath = finder.Find(path);
            header.Read = !header.RealPath.empty() && BmpSource(header.RealPath).ReadLayout(header.Layout);
        }
        if (!header.Read) {
            pictures.Unread.push_back({i, path, header.RealPath});
            continue;
        }
        placed.RealPath = header.RealPath;
        placed.Layout = header.Layout;
        pictures.Placed.push_back(std::move(placed));
    }
    return pictures;
}

MapRectangle BoundsOf(const std::vector<PlacedPicture>& pictures) {
    if (pictures.empty()) return {};
    int64_t left = std::numeric_limits<int64_t>::max(), top = left;
    int64_t right = std::numeric_limits<int64_t>::min(), bottom = right;
    for (const PlacedPicture& picture : pictures) {
        left = std::min(left, picture.Left);
        top = std::min(top, picture.Top);
        right = std::max(right, picture.Left + picture.Layout.Width);
        bottom = std::max(bottom, picture.Top + picture.Layout.Height);
    }
    // right and bottom lie one past the last pixel, so no 1 is added: pictures at Left -10, Width
    // 30 and Left 50, Width 20 give left -10, right 70 and width 80.
    return {left, top, right - left, bottom - top};
}
