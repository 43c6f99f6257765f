// Makes the demo program folder: cuts a world picture (NASA's Blue Marble, as
// Debian's xplanet-images ships it) into BMP pictures in img/, and writes two
// maps and the catalogue, all in 1251 with CR LF, through the program's own store.
//
//   make_demo SOURCE.jpg FOLDER
//
// An existing catalogue is left alone, so the user's edits survive a rerun.

#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

constexpr int kTile = 256;

struct DemoMap {
    const char* Name;      // map name, UTF-8
    const char* Prefix;    // picture name prefix, UTF-8
    QRect SourceRect;      // part of the source picture
    int Scale;             // enlargement
};

bool SavePicture(const QImage& picture, const std::string& path) {
    if (FileExistsNoCase(path)) return true;
    return picture.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(ToUtf8(path)), "BMP");
}

// Cuts the region into tiles of 256 pixels and writes the map's lines.
bool MakeMap(const QImage& source, const DemoMap& map, const std::string& folder) {
    const QImage region = source.copy(map.SourceRect)
                              .scaled(map.SourceRect.size() * map.Scale, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    TextList lines;
    for (int top = 0; top < region.height(); top += kTile) {
        for (int left = 0; left < region.width(); left += kTile) {
            const std::string name = Text1251(map.Prefix) + std::to_string(top / kTile + 1) + "-" +
                                     std::to_string(left / kTile + 1);
            const QImage piece = region.copy(left, top, std::min(kTile, region.width() - left),
                                             std::min(kTile, region.height() - top));
            if (!SavePicture(piece, folder + "/img/" + name + ".bmp")) return false;
            lines.push_back(name + "|" + std::to_string(left) + "|" + std::to_string(top));
        }
    }
    return SaveTextList(lines, folder + "/" + Text1251(map.Name) + ".txt");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo SOURCE.jpg FOLDER\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "make_demo: cannot read %s\n", argv[1]);
        return 1;
    }
    // Absolute, since the existence test moves the current directory.
    const std::string folder = FromUtf8(QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString());
    ForceFolders(folder + "/img");

    const std::string catalogue = folder + "/" + Text1251("Список карт.txt");
    // The whole world at the source's size, and Europe enlarged three times.
    const int w = source.width(), h = source.height();
    const DemoMap maps[] = {
        {"Весь мир", "мир-", QRect(0, 0, w, h), 1},
        {"Европа", "европа-", QRect(w * 165 / 360, h * 18 / 180, w * 60 / 360, h * 37 / 180), 3},
    };
    TextList names;
    for (const DemoMap& map : maps) {
        if (!MakeMap(source, map, folder)) {
            std::fprintf(stderr, "make_demo: cannot write the map %s\n", map.Name);
            return 1;
        }
        names.push_back(Text1251(map.Name));
    }
    if (!FileExistsNoCase(catalogue) && !SaveTextList(names, catalogue)) {
        std::fprintf(stderr, "make_demo: cannot write the catalogue\n");
        return 1;
    }
    return 0;
}
