// Maps and pictures as a Windows user makes them: pictures in sub-folders
// named with '\', names in any letter case (Ё, Ї included), the picture
// folder called "IMG".
#include "mapworld.h"

#include "windows/cutter/picturecutter.h"
#include "windows/cutter/cutterimage.h"
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "lib/messagebox.h"
#include "lib/textfields.h"

#include <QDir>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

void WritePicture(const std::string& path1251, int width, int height, QColor color) {
    ForceFolders(ExtractFolder(path1251));
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(ToUtf8(path1251)), "BMP"));
}

QRgb Colour(const QImage& picture) { return picture.pixel(0, 0) & RGB_MASK; }

class WindowsMaps : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture folder as a copy from Windows names it.
        ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(world.folder.Path())))
                        .rename(QStringLiteral("img"), QStringLiteral("IMG")));
        SetMessageBoxSink([this](const std::string&, const std::string& text, uint8_t) {
            boxes.push_back(text);
            return uint8_t(1);
        });
    }
    void TearDown() override { SetMessageBoxSink({}); }
    std::string InFolder(const char* file) const { return world.folder.File(Text1251(file)); }

    MapWorld world;
    std::vector<std::string> boxes;
};

TEST_F(WindowsMaps, EveryPictureOfAWindowsMapIsInPlace) {
    struct Case {
        const char* line;
        const char* file;  // as it lies on disk
        QSize size;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {"a\\b\\pic|0|0", "IMG/a/b/pic.bmp", {12, 8}, Qt::red},
        {"ёлка|20|0", "IMG/Ёлка.bmp", {9, 7}, Qt::green},
        {"ЇЖАК|40|0", "IMG/Їжак.bmp", {6, 5}, Qt::blue},
        {"Горы\\СНЕГ|60|0", "IMG/горы/Снег.BMP", {5, 4}, Qt::yellow},
    };
    TextList lines;
    for (const Case& c : cases) {
        WritePicture(InFolder(c.file), c.size.width(), c.size.height(), c.colour);
        lines.push_back(Text1251(c.line));
    }
    world.Map("windows", lines);
    world.Start({"windows"});
    EXPECT_EQ(boxes, std::vector<std::string>{}) << "a picture was reported missing";
    ASSERT_EQ(ProgramEditor()->Tiles().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        const PictureTile* tile = world.Tile(i);
        ASSERT_TRUE(tile->HasPicture());
        EXPECT_EQ(QSize(tile->Width(), tile->Height()), cases[i].size);
        EXPECT_EQ(Colour(tile->Picture()), QColor(cases[i].colour).rgb() & RGB_MASK);
        EXPECT_EQ(tile->Left(), int(20 * i));
        // The list and the hint keep the name as the map writes it.
        EXPECT_EQ(FromQString(ProgramEditor()->Controls().PictureList->item(int(i))->text()), ExtractField(lines[i], 1, '|'));
    }
}

// The cutter saves where the map view will look: into the folders that are
// there whatever their case, making the missing ones, and over the picture
// that is there whatever its case.
TEST_F(WindowsMaps, TheCutterSavesWhereTheMapViewLooks) {
    const std::string source = InFolder("source.bmp");
    WritePicture(source, 7, 3, Qt::magenta);
    WritePicture(InFolder("IMG/A/Old.bmp"), 2, 2, Qt::black);
    PictureCutter cutter;
    cutter.LoadPicture(source);
    struct Case {
        const char* name;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"a\\b", "IMG/A/b.bmp"},
        {"a\\b\\c", "IMG/A/b/c.bmp"},
        {"a\\old", "IMG/A/Old.bmp"},
        {"новые\\ЁЖ", "IMG/новые/ЁЖ.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cutter.SavePicture(Text1251(c.name));
        const QImage written(QString::fromStdString(ToUtf8(InFolder(c.written))));
        EXPECT_EQ(written.size(), QSize(7, 3));
        EXPECT_EQ(PictureFinder().Find(PicturePath(Text1251(c.name))), InFolder(c.written));
    }
    // Nothing went beside the folders: no "img", no "A\b.bmp".
    const QDir top(QString::fromStdString(ToUtf8(world.folder.Path())));
    EXPECT_FALSE(top.exists(QStringLiteral("img")));
    EXPECT_EQ(QDir(QString::fromStdString(ToUtf8(InFolder("IMG/A"))))
                  .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Old.bmp"), QStringLiteral("b.bmp")}));
}

}  // namespace
