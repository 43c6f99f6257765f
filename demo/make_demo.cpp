// Makes the demo program folder: cuts a world picture (NASA's Blue Marble, as
// Debian's xplanet-images ships it) into BMP pictures in img/, and writes two
// maps and the catalogue, all in 1251 with CR LF, through the program's own store.
//
//   make_demo SOURCE.jpg FOLDER
//
// Only what is missing is made: a picture, a map or the catalogue that exists,
// whatever its case, is the user's and stays as it is. Needs no display.

#include "demo/createonly.h"
#include "map/mapline.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kTile = 256;

struct DemoMap {
    const char* Name;      // map name, UTF-8
    const char* Prefix;    // picture name prefix, UTF-8
    QRect SourceRect;      // part of the source picture
    int Scale;             // enlargement
};

struct Tally {
    int Created = 0;
    int Kept = 0;
    bool Failed = false;
    void Count(CreateResult result) {
        if (result == CreateResult::Created) ++Created;
        if (result == CreateResult::Kept) ++Kept;
        if (result == CreateResult::Failed) Failed = true;
    }
};

CreateResult SaveList(const TextList& lines, const std::string& path) {
    return CreateOnly(path, [&lines](const std::string& temporary) { return SaveTextList(lines, temporary); });
}

// Cuts the region into tiles of 256 pixels and writes the map's lines.
void MakeMap(const QImage& source, const DemoMap& map, const std::string& folder, Tally& tally) {
    const QImage region = source.copy(map.SourceRect)
                              .scaled(map.SourceRect.size() * map.Scale, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    TextList lines;
    for (int top = 0; top < region.height(); top += kTile) {
        for (int left = 0; left < region.width(); left += kTile) {
            const std::string name = Text1251(map.Prefix) + std::to_string(top / kTile + 1) + "-" +
                                     std::to_string(left / kTile + 1);
            const QRect piece(left, top, std::min(kTile, region.width() - left), std::min(kTile, region.height() - top));
            tally.Count(CreateOnly(folder + "/img/" + name + ".bmp", [&](const std::string& temporary) {
                return region.copy(piece).convertToFormat(QImage::Format_RGB888).save(
                    QString::fromStdString(ToUtf8(temporary)), "BMP");
            }));
            lines.push_back(MakeMapLine(name, QPoint(left, top)));
        }
    }
    tally.Count(SaveList(lines, folder + "/" + Text1251(map.Name) + ".txt"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // image format plugins, no display
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo SOURCE.jpg FOLDER\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "make_demo: cannot read %s\n", argv[1]);
        return 1;
    }
    // Absolute, since the existence test moves the current directory; the
    // name as Linux has it, byte for byte, whatever its letters.
    std::string folderBytes = std::filesystem::absolute(argv[2]).lexically_normal().string();
    while (folderBytes.size() > 1 && folderBytes.back() == '/') folderBytes.pop_back();
    std::error_code error;
    std::filesystem::create_directories(folderBytes, error);
    // A name 1251 cannot hold gets the program's own stand-in for the folder,
    // so every file goes into it and none beside it under a '?' name.
    const std::string folder = FolderName1251(folderBytes);
    ForceFolders(folder + "/img");

    // The whole world at the source's size, and Europe enlarged three times.
    const int w = source.width(), h = source.height();
    const DemoMap maps[] = {
        {"Весь мир", "мир-", QRect(0, 0, w, h), 1},
        {"Европа", "европа-", QRect(w * 165 / 360, h * 18 / 180, w * 60 / 360, h * 37 / 180), 3},
    };
    Tally tally;
    TextList names;
    for (const DemoMap& map : maps) {
        MakeMap(source, map, folder, tally);
        names.push_back(Text1251(map.Name));
    }
    tally.Count(SaveList(names, folder + "/" + Text1251("Список карт.txt")));
    if (tally.Failed) {
        std::fprintf(stderr, "make_demo: cannot write every file in %s\n", argv[2]);
        return 1;
    }
    if (tally.Created > 0)
        std::printf("make_demo: %s: %d missing files made, %d kept as they were\n", argv[2], tally.Created, tally.Kept);
    return 0;
}
