// Opening a map: its lines listed in the picture list and placed as picture
// tiles on the map view, while a balloon counts the loaded pictures.
#include "windows/editor/mapeditor.h"

#include "windows/mapview/mapview.h"
#include "windows/common/filenotices.h"
#include "map/mapfilepath.h"
#include "windows/editor/openingballoon.h"
#include "windows/common/pendinglistitems.h"
#include "map/mapline.h"
#include "picture/picturepath.h"
#include "picture/picturereadahead.h"
#include "windows/mapview/picturetile.h"
#include "picture/wrap32.h"
#include "lib/messagebox.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// The pictures of an opening read ahead, known to the editor (and so to what
// watches it) while the opening lasts. Their paths are built once, from the
// program folder looked up once for them all.
class OpeningPicturesScope {
public:
    // Pixels decoded ahead and those the view holds stay within the view's
    // bound together, also while a message box holds the opening up.
    OpeningPicturesScope(MapEditor& editor, const MapView& view, const TextList& lines)
        : editor_(editor),
          readAhead_(PathsOf(lines, ProgramFolder()), view.PixelCacheBound(), MapView::LargestPicture(),
                     [&view] { return view.PixelCacheBytes(); }) {
        editor_.OpeningPictures = &readAhead_;
    }
    ~OpeningPicturesScope() { editor_.OpeningPictures = nullptr; }
    PictureReadAhead& ReadAhead() { return readAhead_; }

private:
    static std::vector<std::string> PathsOf(const TextList& lines, const std::string& folder) {
        std::vector<std::string> paths;
        paths.reserve(lines.size());
        for (const std::string& line : lines) paths.push_back(PicturePathIn(folder, MapLineName(line)));
        return paths;
    }
    MapEditor& editor_;
    PictureReadAhead readAhead_;
};

void TellNoPictureFile(const std::string& path) {
    MessageOk("", Text1251("Нет файла изображения:") + "\r" + path);
}

}  // namespace

void MapEditor::OpenMap() {
    const std::string name = FromQString(Controls.MapSelector->currentText());
    if (name.empty()) return;
    ForgetMapHistory();
    Tiles.clear();
    view_.DestroyAllTiles();
    CurrentMapName = name;
    CurrentMapPath = MapFilePath(name);
    TextListRead how = TextListRead::Whole;
    LoadTextList(MapLines, CurrentMapPath, how, MapStamp);
    MapTail.clear();
    Controls.PictureList->clear();
    FieldOffset = QPoint(0, 0);
    const std::optional<ReadProblem> problem = ProblemOf(how);
    MapUnreadable = problem.has_value();
    if (problem) MapProblem = *problem;
    if (problem && !ReadInPart(*problem)) {
        // Nothing of the file was read, and what MapLines still holds is the
        // previous map: open nothing.
        MapLines.clear();
        TellMapNotOpened(CurrentMapPath, *problem);
        return;
    }
    // The part that was read opens; saves wait for an opening that reads it whole.
    if (problem) TellMapReadInPart(CurrentMapPath, *problem);
    const size_t count = MapLines.size();
    Tiles.assign(count, nullptr);
    OpeningBalloon balloon;
    OpeningPicturesScope pictures(*this, view_, MapLines);
    // Added in one go, and always before a box shows, so that list, tiles and
    // lines are in step whenever one is seen.
    PendingListItems items(Controls.PictureList);
    size_t i = 0;
    try {
        for (; i < count; ++i) {
            if (Application::EndRequested()) {
                // The map view was closed during the opening: the program is
                // ending, so the rest of the map is not placed; what was made
                // is never saved as the whole map.
                MapLines.resize(i);
                Tiles.resize(i);
                MapUnreadable = true;
                return;
            }
            const std::string name = MapLineName(MapLines[i]);
            items.Add(ToQString(name));
            PictureTile& tile = PlaceTile(i, MapLines[i]);
            tile.SetHint(name);
            OpenedPicture picture;
            if (pictures.ReadAhead().Take(i, picture)) {
                ShowTilePicture(tile, std::move(picture));
            } else {
                items.AddNow();
                TellNoPictureFile(pictures.ReadAhead().PathOf(i));
            }
            balloon.ShowProgress(i + 1, count);
        }
        items.AddNow();
        // The first screenful is complete when the windows show it.
        view_.LoadVisiblePixels();
    } catch (...) {
        // A coordinate beyond 64 bits ends the opening at line i; what was
        // made stays. Line, item and tile stay in step; the lines not placed
        // are kept aside and saved back as they were read.
        items.AddNow();
        if (i < count) {
            MapTail.assign(MapLines.begin() + std::ptrdiff_t(i) + 1, MapLines.end());
            MapTailAt = i + 1;
            MapLines.resize(i + 1);
            Tiles.resize(i + 1);
        }
        throw;
    }
}

void MapEditor::CreateTile(int index, const std::string& line) {
    if (index < 0) return;
    PlaceTile(size_t(index), line);
    LoadTilePicture(index, line);
}

PictureTile& MapEditor::PlaceTile(size_t index, const std::string& line) {
    if (index >= Tiles.size()) Tiles.resize(index + 1, nullptr);
    if (Tiles[index]) view_.DestroyTile(Tiles[index]);
    PictureTile* tile = view_.AddTile();
    Tiles[index] = tile;
    tile->SetLeft(MapLineLeft(line));
    tile->SetTop(MapLineTop(line));
    return *tile;
}

void MapEditor::ShowTilePicture(PictureTile& tile, OpenedPicture picture) {
    tile.SetFilePicture(std::move(picture.RealPath), picture.Width, picture.Height, std::move(picture.Pixels));
}

void MapEditor::LoadTilePicture(int index, const std::string& line) {
    if (index < 0 || size_t(index) >= Tiles.size() || !Tiles[size_t(index)]) return;
    PictureTile& tile = *Tiles[size_t(index)];
    const std::string name = MapLineName(line);
    tile.SetHint(name);
    const std::string path = PicturePath(name);
    // Read anew, whole. A picture larger than the view can hold is one it
    // cannot show.
    OpenedPicture picture;
    if (ReadWholePicture(path, MapView::LargestPicture(), picture))
        ShowTilePicture(tile, std::move(picture));
    else
        TellNoPictureFile(path);
}
