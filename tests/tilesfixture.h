#pragma once
// A program folder with maps of BMP pictures made in the test, the tile
// pyramid and the one-picture export run on them in this process, and a
// level of the pyramid put back together from its tiles.
#include "export/exportcommand.h"
#include "export/tilescommand.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tilestest {

// A picture whose pixels differ from their neighbours and from other seeds'.
inline QImage Pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((seed * 53 + x * 29) & 0xFF, (seed * 17 + y * 41) & 0xFF, (seed * 97 + x * y) & 0xFF));
    return image;
}

inline QImage Plain(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct TilesRun {
    int Status = -1;
    std::string Err;
};

class TilesFolder {
public:
    TilesFolder() { QDir().mkpath(QString::fromStdString(Root() + "/img")); }

    std::string Root() const { return ToUtf8(folder_.Path()); }  // UTF-8

    void AddPicture(const std::string& name, const QImage& image) {
        ASSERT_TRUE(image.save(QString::fromStdString(Root() + "/img/" + name + ".bmp"), "BMP"));
    }
    void AddMap(const std::string& name, const std::vector<std::string>& lines) {
        TextList list;
        for (const std::string& line : lines) list.push_back(FromUtf8(line));
        ASSERT_TRUE(SaveTextList(list, folder_.Path() + "/" + FromUtf8(name) + ".txt"));
    }

    TilesRun Tiles(const std::string& map, const std::string& folder, TileFormat format = TileFormat::Png, int quality = 85,
                   bool terminal = false) {
        TilesRequest request;
        request.Map = map;
        request.Folder = folder;
        request.Format = format;
        request.Quality = quality;
        std::ostringstream err;
        TilesRun run;
        run.Status = RunTiles(request, err, terminal, 2);
        run.Err = err.str();
        return run;
    }

    // The map as one PNG at percent, read back.
    QImage Export(const std::string& map, int percent) {
        ExportRequest request;
        request.Map = map;
        request.Output = Root() + "/whole.png";
        request.Percent = percent;
        std::ostringstream err;
        if (RunExport(request, err, false) > 1) return QImage();
        QImage image(QString::fromStdString(request.Output));
        QFile::remove(QString::fromStdString(request.Output));
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // Every name in the folder, hidden ones too.
    QStringList Entries() const {
        return QDir(QString::fromStdString(Root())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    TempProgramFolder folder_;
};

inline int Apart(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Level z of the pyramid at folder, width × height, from its tiles; every
// tile must be 256 × 256 with its padding all background (within slack of
// each channel: JPEG rings near an edge).
inline QImage Level(const std::string& folder, int z, int width, int height, const char* extension, QRgb background,
                    int slack = 0) {
    QImage level(width, height, QImage::Format_ARGB32);
    for (int x = 0; x * 256 < width; ++x)
        for (int y = 0; y * 256 < height; ++y) {
            const QString path = QString::fromStdString(folder) + QString("/%1/%2/%3.%4").arg(z).arg(x).arg(y).arg(extension);
            const QImage tile = QImage(path).convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(tile.size(), QSize(256, 256)) << path.toStdString();
            if (tile.size() != QSize(256, 256)) return QImage();
            int padding = 0;
            for (int ty = 0; ty < 256; ++ty)
                for (int tx = 0; tx < 256; ++tx) {
                    const int mx = x * 256 + tx, my = y * 256 + ty;
                    if (mx < width && my < height) level.setPixel(mx, my, tile.pixel(tx, ty));
                    else if (Apart(tile.pixel(tx, ty), background) > slack && padding++ == 0)
                        ADD_FAILURE() << path.toStdString() << ": padding at " << tx << ", " << ty << " is "
                                      << std::hex << tile.pixel(tx, ty);
                }
        }
    return level;
}

// Pixels differing by more than slack in a channel (see-through pixels
// alike whatever colour they keep); the first few are told.
inline int Differing(const QImage& got, const QImage& want, int slack, const std::string& what) {
    EXPECT_EQ(got.size(), want.size()) << what;
    if (got.size() != want.size()) return -1;
    int wrong = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
            if (Apart(a, b) > slack && wrong++ < 5)
                ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): " << std::hex << a << " instead of " << b;
        }
    return wrong;
}

}  // namespace tilestest
