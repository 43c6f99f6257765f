// Opening a map: its lines listed in the picture list and placed as picture
// tiles on the map view, while a balloon counts the loaded pictures.
#include "app/Unit2.h"

#include "app/Unit1.h"
#include "app/openingballoon.h"
#include "app/picture/picturedecoder.h"
#include "app/picture/picturepath.h"
#include "app/picturetile.h"
#include "lib/messagebox.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// Makes the opening's read-ahead known to LoadTilePicture while it lives.
class OpeningPicturesScope {
public:
    OpeningPicturesScope(TForm2& form, const TextList& lines) : form_(form), decoder_(PathsOf(lines)) {
        form_.OpeningPictures = &decoder_;
    }
    ~OpeningPicturesScope() { form_.OpeningPictures = nullptr; }

private:
    static std::vector<std::string> PathsOf(const TextList& lines) {
        std::vector<std::string> paths;
        paths.reserve(lines.size());
        for (const std::string& line : lines) paths.push_back(PicturePath(ExtractField(line, 1, '|')));
        return paths;
    }
    TForm2& form_;
    PictureDecoder decoder_;
};

// A 64-bit map coordinate cut to its low 32 bits, as a signed position.
int LowWord32(int64_t value) { return int(int32_t(uint32_t(uint64_t(value)))); }

}  // namespace

void TForm2::Button26Click() {
    const std::string name = FromQString(ComboBox1->currentText());
    if (name.empty()) return;
    Tiles.clear();
    Form1->DestroyAllTiles();
    CurrentMapPath = ProgramFolder() + kPathSeparator + name + ".txt";
    TextListRead how = TextListRead::Whole;
    LoadTextList(MapLines, CurrentMapPath, how);
    ListBox1->clear();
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
    OpeningPicturesScope pictures(*this, MapLines);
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
            ListBox1->addItem(ToQString(ExtractField(MapLines[i], 1, '|')));
            CreateTile(int(i), MapLines[i]);
            balloon.ShowProgress(i + 1, count);
        }
        // The first screenful is complete when the windows show it.
        Form1->LoadVisiblePixels();
    } catch (...) {
        // A coordinate beyond 64 bits ends the opening at line i; what was
        // made stays. Keep line, item and tile in step, and the file as it
        // is: an edit saved now would be made against a half-read map.
        MapLines.resize(i + 1);
        Tiles.resize(i + 1);
        MapUnreadable = true;
        MapProblem = ReadProblem::BadLine;
        throw;
    }
}

void TForm2::CreateTile(int index, const std::string& line) {
    if (index < 0) return;
    if (size_t(index) >= Tiles.size()) Tiles.resize(size_t(index) + 1, nullptr);
    if (Tiles[size_t(index)]) Form1->DestroyTile(Tiles[size_t(index)]);
    PictureTile* tile = Form1->AddTile();
    Tiles[size_t(index)] = tile;
    tile->SetLeft(LowWord32(ParseNumber(ExtractField(line, 2, '|'))));
    tile->SetTop(LowWord32(ParseNumber(ExtractField(line, 3, '|'))));
    LoadTilePicture(index, line);
}

void TForm2::LoadTilePicture(int index, const std::string& line) {
    if (index < 0 || size_t(index) >= Tiles.size() || !Tiles[size_t(index)]) return;
    PictureTile* tile = Tiles[size_t(index)];
    const std::string name = ExtractField(line, 1, '|');
    tile->SetHint(name);
    const std::string path = PicturePath(name);
    OpenedPicture picture;
    // Outside an opening (adding, loading again) the file is read anew, whole.
    const bool loaded = OpeningPictures && OpeningPictures->Holds(size_t(index), path)
                            ? OpeningPictures->Take(size_t(index), picture)
                            : ReadWholePicture(path, picture);
    if (loaded)
        tile->SetFilePicture(std::move(picture.RealPath), picture.Width, picture.Height, std::move(picture.Pixels));
    else
        MessageOk("", Text1251("Нет файла изображения:") + "\r" + path);
}
