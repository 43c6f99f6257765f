#include "windows/editor/webtiles.h"

#include "windows/editor/runwithprogress.h"
#include "export/commandtexts.h"
#include "export/exportcommand.h"
#include "export/exportmap.h"
#include "export/mappictures.h"
#include "export/tilesmaker.h"
#include "map/mapmodel.h"
#include "lib/folderdialog.h"
#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr const char* kCaption = "Сохранить для веба";
// Past this many, the pictures not drawn end with how many more there were.
constexpr size_t kListedAtMost = 20;

void Tell(const std::string& textUtf8) { MessageOk(Text1251(kCaption), FromUtf8(textUtf8)); }

// A message of the command line's as a sentence of a box: from a capital.
std::string Sentence(const std::string& textUtf8) {
    QString text = QString::fromStdString(textUtf8);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text.toStdString();
}

// The map as shown: every placed line at its picture's position now. rows:
// the map's line of each.
TextList ShownLines(const MapModel& map, std::vector<size_t>& rows) {
    TextList lines;
    for (size_t i = 0; i < map.Count(); ++i) {
        if (!map.IsPlaced(i)) continue;
        lines.push_back(map.LineWithPosition(i));
        rows.push_back(i);
    }
    return lines;
}

std::string TroublesText(std::vector<PictureTrouble> troubles) {
    std::stable_sort(troubles.begin(), troubles.end(),
                     [](const PictureTrouble& a, const PictureTrouble& b) { return a.Line < b.Line; });
    std::string text;
    for (size_t k = 0; k < troubles.size() && k < kListedAtMost; ++k)
        text += "\nстрока " + std::to_string(troubles[k].Line + 1) + ": " + troubles[k].Text;
    if (troubles.size() > kListedAtMost) text += "\n… и ещё " + std::to_string(troubles.size() - kListedAtMost);
    return text;
}

}  // namespace

void SaveMapForWeb(const MapModel& map, QWidget* parent) {
    const QString folder = ChooseFolder(parent, QStringLiteral("Папка для плиток карты"));
    if (folder.isEmpty()) return;
    WriteMapForWeb(map, folder, parent);
}

void WriteMapForWeb(const MapModel& map, const QString& folder, QWidget* parent) {
    const std::string typed = QFile::encodeName(folder).toStdString();
    const std::optional<std::string> folder1251 = TypedPath1251(typed);
    if (!folder1251) {
        Tell("Имя папки «" + folder.toStdString() + "» нельзя записать в кодировке карт; ничего не записано.");
        return;
    }
    if (const std::optional<std::string> refusal = TilesFolderRefusal(*folder1251)) {
        Tell(Sentence(*refusal) + ".");
        return;
    }
    std::vector<size_t> rows;
    const TextList lines = ShownLines(map, rows);
    const TilesTarget target{*folder1251, TilesTitle(map.Path()), TileFormat::Png, kDefaultQuality, 0};
    std::vector<PictureTrouble> troubles;
    TilesMade made;
    const ProgressTexts texts{QString::fromUtf8(kCaption), QStringLiteral("Запись плиток..."),
                              QStringLiteral("Запись плиток прерывается...")};
    RunWithProgress(texts, parent, [&](ProgressState& state) {
        const MapPictures pictures = PlaceMapPictures(lines);
        for (const UnreadPicture& unread : pictures.Unread)
            troubles.push_back({unread.Line, UnreadText(lines[unread.Line], unread)});
        made = MakeTilePyramid(target, pictures.Placed, troubles, [&state](int64_t done, int64_t total) {
            state.Done = done;
            state.Total = total;
            return !state.Stop;
        });
    });
    // Stopped: nothing was written, as the person wanted. (A stop that came
    // only once the folder was in place is told as done: it is there.)
    if (made.Stopped) return;
    // The lines counted as the map file counts them.
    for (PictureTrouble& trouble : troubles) trouble.Line = rows[trouble.Line];

    std::string text;
    if (made.Status == kExportDone) {
        text = "Плитки карты «" + target.Title + "» записаны в папку\n" + folder.toStdString() +
               "\nСтраница для браузера: index.html.";
        if (!troubles.empty()) text += "\n\nНе удалось нарисовать (их места пусты):" + TroublesText(troubles);
    } else {
        text = "Плитки не записаны.";
        if (!troubles.empty()) text += TroublesText(troubles);
    }
    for (const std::string& message : made.Messages) text += "\n" + Sentence(message) + ".";
    Tell(text);
}
