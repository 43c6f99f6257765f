// Map names that a file name holds oddly: '?' and '*' are letters of the
// name, '\' separates folders as '/' does. Opening and saving always name the
// same file, and a name that cannot be saved is told, never emptied.
#include "mapworld.h"

#include "lib/messagebox.h"

#include <QDir>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

void AddPicture(const std::string& text) {
    AnswerNextPrompt(text);
    ProgramEditor()->Controls().AddPicture->click();
}

// The names in a folder, sorted.
QStringList Entries(const std::string& folder1251) {
    QStringList names = QDir(QString::fromStdString(ToUtf8(folder1251)))
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

QStringList Items() {
    QStringList items;
    for (int i = 0; i < ProgramEditor()->Controls().PictureList->count(); ++i) items << ProgramEditor()->Controls().PictureList->item(i)->text();
    return items;
}

class MapNames : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 4, 4);
        world.Picture("b.bmp", 4, 4);
        world.Map("empty", {});
        SetMessageBoxSink([this](const std::string&, const std::string& text, uint8_t) {
            boxes.push_back(text);
            return uint8_t(1);
        });
    }
    void TearDown() override { SetMessageBoxSink({}); }

    MapWorld world;
    std::vector<std::string> boxes;
};

struct OddName {
    const char* name;      // as typed into the selector (UTF-8)
    const char* file;      // where its lines are stored, under the program folder
    const char* folder;    // a folder made beforehand, or ""
};

class OddMapNames : public MapNames, public ::testing::WithParamInterface<OddName> {};

// Added, opened again and added to: both lines are in the one file, and the
// opening shows them.
TEST_P(OddMapNames, OpenAndSaveNameTheSameFile) {
    const OddName& n = GetParam();
    if (*n.folder) ForceFolders(world.folder.File(Text1251(n.folder)));
    world.Start({"empty"});
    const std::string name = Text1251(n.name);
    world.Open(name);
    AddPicture("a|10|10");
    world.Open("empty");
    world.Open(name);
    EXPECT_EQ(Items(), QStringList{"a"});
    AddPicture("b|20|20");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(world.folder.File(Text1251(n.file))), "a|10|10\r\nb|20|20\r\n");
    // Nothing else was written beside it.
    const QString first = QString::fromUtf8(n.file).section('/', 0, 0);
    EXPECT_EQ(Entries(world.folder.Path()), Sorted({"empty.txt", "img", QStringLiteral("Список карт.txt"), first}));
}

INSTANTIATE_TEST_SUITE_P(Names, OddMapNames,
                         ::testing::Values(OddName{"Где мы?", "Где мы?.txt", ""},
                                           OddName{"*", "*.txt", ""},
                                           OddName{"юг\\север", "юг/север.txt", "юг"},
                                           OddName{"Юг/запад", "Юг/запад.txt", "Юг"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A file named with '?' that is already there opens with its lines, and
// adding keeps them.
TEST_F(MapNames, AnExistingFileWithAQuestionMarkKeepsItsLines) {
    WriteBytes(world.folder.File(Text1251("Где мы?.txt")), "a|10|10\r\n");
    world.Start({"empty"});
    world.Open(Text1251("Где мы?"));
    EXPECT_EQ(Items(), QStringList{"a"});
    AddPicture("b|20|20");
    EXPECT_EQ(ReadBytes(world.folder.File(Text1251("Где мы?.txt"))), "a|10|10\r\nb|20|20\r\n");
}

// A name whose folder is not there cannot be saved: told, nothing made.
TEST_F(MapNames, ANameInAMissingFolderIsToldAndNothingIsMade) {
    world.Start({"empty"});
    world.Open(Text1251("нет\\такой"));
    AddPicture("a|10|10");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find(Text1251("Изменение не записано в карту:\r") + world.folder.File(Text1251("нет/такой.txt"))),
              0u);
    EXPECT_NE(boxes[0].find(Text1251("Папки этого файла нет")), std::string::npos);
    EXPECT_EQ(Entries(world.folder.Path()), Sorted({"empty.txt", "img", QStringLiteral("Список карт.txt")}));
    EXPECT_EQ(Items(), QStringList{"a|10|10"});  // kept on screen for a later save
}

}  // namespace
