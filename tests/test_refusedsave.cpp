// A map or catalogue not read whole (held, forbidden, cut short at a zero
// byte) is told once when it is read, and each command whose save a guard
// then refuses says so once, naming why; the file stays as it was until a
// reading takes it whole.
#include "mapworld.h"

#include "lib/messagebox.h"

#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RefusedSaves : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("river.bmp", 3, 3);
        SetMessageBoxSink([this](const std::string&, const std::string& text, uint8_t kind) {
            boxes.push_back({text, kind});
            return uint8_t(1);  // "Да" to every question
        });
    }
    void TearDown() override { SetMessageBoxSink({}); }

    // The warnings: not the questions, nor a missing picture's note.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        for (const auto& [text, kind] : boxes)
            if (kind == 1) told.push_back(text);
        return told;
    }

    // Every box whose text holds the piece.
    std::vector<std::string> Saying(const std::string& piece1251) const {
        std::vector<std::string> found;
        for (const auto& [text, kind] : boxes)
            if (text.find(piece1251) != std::string::npos) found.push_back(text);
        return found;
    }

    MapWorld world;
    std::vector<std::pair<std::string, uint8_t>> boxes;
};

struct Command {
    const char* name;
    std::function<void()> run;
};

// Every command that writes the current map, on its first picture.
std::vector<Command> CommandsThatWriteTheMap() {
    return {
        {"save coordinates", [] {
             ProgramEditor()->Controls().PictureList->setCurrentRow(0);
             ProgramEditor()->MoveSelectedTile(7, 0);
             ProgramEditor()->Controls().SaveCoordinates->click();
         }},
        {"add a picture", [] {
             AnswerNextPrompt("lake|5|5");
             ProgramEditor()->Controls().AddPicture->click();
         }},
        {"delete a picture", [] {
             ProgramEditor()->Controls().PictureList->setCurrentRow(0);
             ProgramEditor()->Controls().DeletePicture->click();
         }},
    };
}

// Every command that writes the catalogue.
std::vector<Command> CommandsThatWriteTheCatalogue() {
    return {
        {"add a map", [] {
             AnswerNextPrompt("new");
             ProgramEditor()->Controls().AddMap->click();
         }},
        {"delete a map", [] {
             ProgramEditor()->Controls().MapSelector->setCurrentIndex(0);
             ProgramEditor()->Controls().DeleteMap->click();
         }},
    };
}

// What can be done to a map or catalogue that was not read at all.
std::vector<Command> AddAPicture() { return {CommandsThatWriteTheMap()[1]}; }
std::vector<Command> AddAMap() { return {CommandsThatWriteTheCatalogue()[0]}; }

std::string CataloguePath(const MapWorld& world) { return world.folder.File(Text1251("Список карт.txt")); }

// Another copy of the program holding a file until it is gone.
class Holder {
public:
    explicit Holder(const std::string& path1251) {
        process_.start(QString::fromStdString(HelperProcessPath()),
                       {QStringLiteral("hold"), QString::fromStdString(ToUtf8(path1251)), QStringLiteral("30")});
        EXPECT_TRUE(process_.waitForReadyRead(10000));
    }
    ~Holder() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// Bytes of a map of count lines "river|i|i"; a zero byte ends the text of
// line zeroLine (counted from 0), or of none when it is negative.
std::string MapBytes(int count, int zeroLine) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        bytes += "river|" + number + "|" + number;
        if (i == zeroLine) bytes += '\0';
        bytes += "\r\n";
    }
    return bytes;
}

// One file not read whole, how it comes to be read, and what the refusals say.
struct Damage {
    const char* name;
    std::function<std::string(MapWorld&)> damage;  // makes the damaged file, gives its path
    std::function<void(MapWorld&)> read;           // the reading that finds it so
    std::vector<Command> (*commands)();
    const char* notice;   // the head of what the reading says
    const char* refused;  // the head of each refusal
    const char* cause;    // words of the cause in both
    const char* remedy;   // what each refusal asks the user to do
    std::function<void(MapWorld&, const std::string& path)> mend;  // the file made whole again
    std::function<void(MapWorld&)> readAgain;
    std::function<void()> change;  // a change that is then written
    std::function<std::string()> changed;  // the mended file after it
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

std::string Replaced(std::string text, const std::string& old, const std::string& now) {
    return text.replace(text.find(old), old.size(), now);
}

constexpr int kLongMap = 8005;  // several read pieces

const Damage kDamages[] = {
    {"map_held_at_its_opening",
     [](MapWorld& world) {
         world.Map("m", {"river|1|1"});
         world.Map("empty", {});
         world.Start({"empty", "m"});
         return world.MapPath("m");
     },
     [](MapWorld& world) {
         const Holder holder(world.MapPath("m"));
         world.Open("m");
     },
     AddAPicture, "Не удалось прочитать карту:\r", "Изменение не записано в карту:\r", "программ",
     "откройте карту снова",
     [](MapWorld&, const std::string&) {}, [](MapWorld& world) { world.Open("m"); },
     [] {
         ProgramEditor()->Controls().PictureList->setCurrentRow(0);
         ProgramEditor()->MoveSelectedTile(4, 0);
         ProgramEditor()->Controls().SaveCoordinates->click();
     },
     [] { return std::string("river|5|1\r\n"); }},
    {"map_read_short_at_a_zero_byte",
     [](MapWorld& world) {
         WriteBytes(world.MapPath("m"), MapBytes(kLongMap, 1));
         world.Map("empty", {});
         world.Start({"empty", "m"});
         return world.MapPath("m");
     },
     [](MapWorld& world) { world.Open("m"); },
     CommandsThatWriteTheMap, "Карта прочитана не полностью:\r", "Изменение не записано в карту:\r", "нулевой байт",
     "откройте карту снова",
     [](MapWorld&, const std::string& path) { WriteBytes(path, MapBytes(kLongMap, -1)); },
     [](MapWorld& world) { world.Open("m"); },
     [] {
         ProgramEditor()->Controls().PictureList->setCurrentRow(1);
         ProgramEditor()->MoveSelectedTile(10, 0);
         ProgramEditor()->Controls().SaveCoordinates->click();
     },
     [] { return Replaced(MapBytes(kLongMap, -1), "river|1|1", "river|11|1"); }},
    {"catalogue_held_at_start",
     [](MapWorld& world) {
         world.Map("m", {"river|1|1"});
         WriteBytes(CataloguePath(world), "m\r\n");
         return CataloguePath(world);
     },
     [](MapWorld& world) {
         const Holder holder(CataloguePath(world));
         StartProgramWindows();
     },
     AddAMap, "Не удалось прочитать список карт:\r", "Изменение не записано в список карт:\r", "программ",
     "запустите Землевид снова",
     [](MapWorld& world, const std::string&) { world.Stop(); },
     [](MapWorld&) { StartProgramWindows(); },
     [] {
         AnswerNextPrompt("new");
         ProgramEditor()->Controls().AddMap->click();
     },
     [] { return std::string("m\r\nnew\r\n"); }},
    {"catalogue_read_short_at_a_zero_byte",
     [](MapWorld& world) {
         world.Map("m", {"river|1|1"});
         WriteBytes(CataloguePath(world), std::string("m\r\nfi\0rst\r\nsecond\r\n", 19));
         return CataloguePath(world);
     },
     [](MapWorld&) { StartProgramWindows(); },
     CommandsThatWriteTheCatalogue, "Список карт прочитан не полностью:\r", "Изменение не записано в список карт:\r",
     "нулевой байт", "запустите Землевид снова",
     [](MapWorld& world, const std::string& path) {
         world.Stop();
         WriteBytes(path, "m\r\nfirst\r\nsecond\r\n");
     },
     [](MapWorld&) { StartProgramWindows(); },
     [] {
         AnswerNextPrompt("new");
         ProgramEditor()->Controls().AddMap->click();
     },
     [] { return std::string("m\r\nfirst\r\nsecond\r\nnew\r\n"); }},
};

class NotReadWhole : public RefusedSaves, public ::testing::WithParamInterface<Damage> {};

// Told once at the reading; each command that would write the file says
// once that it did not, and why; the file stays. Whole again, the file is
// read and written without a word.
TEST_P(NotReadWhole, IsToldOnceAndNeverWrittenOverUntilReadWhole) {
    const Damage& d = GetParam();
    const std::string path = d.damage(world);
    const std::string before = ReadBytes(path);
    boxes.clear();
    d.read(world);
    const std::string notice = Text1251(d.notice) + path + "\r";
    ASSERT_EQ(Saying(notice).size(), 1u);
    EXPECT_NE(Saying(notice)[0].find(Text1251(d.cause)), std::string::npos);

    for (const Command& c : d.commands()) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.run();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(Text1251(d.refused) + path + "\r"), 0u);
        EXPECT_NE(told[0].find(Text1251(d.cause)), std::string::npos);
        EXPECT_NE(told[0].find(Text1251(d.remedy)), std::string::npos);
        EXPECT_TRUE(Saying(notice).empty());  // the reading's notice is not repeated
        EXPECT_TRUE(ReadBytes(path) == before) << "the file changed";
    }

    d.mend(world, path);
    boxes.clear();
    d.readAgain(world);
    EXPECT_TRUE(boxes.empty());
    d.change();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ReadBytes(path) == d.changed());
}

INSTANTIATE_TEST_SUITE_P(Files, NotReadWhole, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// What a map read short at a zero byte shows: up to the zero byte, then the
// later pieces, the first of them joined to line 1, all in step.
TEST_F(RefusedSaves, AMapReadShortOpensAsFarAsItWasRead) {
    WriteBytes(world.MapPath("m"), MapBytes(kLongMap, 1));
    world.Map("empty", {});
    world.Start({"empty", "m"});
    world.Open("m");
    ASSERT_GT(ProgramEditor()->Map().Lines().size(), 2u);
    EXPECT_LT(ProgramEditor()->Map().Lines().size(), size_t(kLongMap));
    EXPECT_EQ(ProgramEditor()->Map().Lines()[0], "river|0|0");
    EXPECT_EQ(ProgramEditor()->Map().Lines()[1].find("river|1|1"), 0u);
    EXPECT_NE(ProgramEditor()->Map().Lines()[1], "river|1|1");
    EXPECT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), ProgramEditor()->Map().Lines().size());
    EXPECT_EQ(ProgramEditor()->Tiles().size(), ProgramEditor()->Map().Lines().size());
}

// A file the user may not read is not said to be held by another program,
// neither when it is read nor when a save is refused.
TEST_F(RefusedSaves, AFileTheUserMayNotReadIsReportedSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    const std::string path = world.MapPath("m");
    const std::string catalogue = CataloguePath(world);
    world.Map("m", {"river|1|1"});
    world.Map("empty", {});
    WriteBytes(catalogue, "empty\r\nm\r\n");
    chmod(ToUtf8(path).c_str(), 0);
    chmod(ToUtf8(catalogue).c_str(), 0);
    StartProgramWindows();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, Text1251("Не удалось прочитать список карт:\r") + catalogue +
                                  Text1251("\rНет прав на чтение этого файла. Список карт в этот раз не будет изменён."));
    boxes.clear();
    world.Open("m");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, Text1251("Не удалось прочитать карту:\r") + path +
                                  Text1251("\rНет прав на чтение этого файла. Карта не открыта."));

    struct Refusal {
        const char* name;
        std::function<void()> run;
        std::string head;
    };
    const std::vector<Refusal> refusals = {
        {"add a picture", [] {
             AnswerNextPrompt("lake|5|5");
             ProgramEditor()->Controls().AddPicture->click();
         }, Text1251("Изменение не записано в карту:\r") + path + "\r"},
        {"add a map", [] {
             AnswerNextPrompt("new");
             ProgramEditor()->Controls().AddMap->click();
         }, Text1251("Изменение не записано в список карт:\r") + catalogue + "\r"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        r.run();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(r.head), 0u);
        EXPECT_NE(told[0].find(Text1251("нет прав на чтение")), std::string::npos);
        EXPECT_EQ(told[0].find(Text1251("другая программа")), std::string::npos);
    }
    chmod(ToUtf8(path).c_str(), 0644);
    chmod(ToUtf8(catalogue).c_str(), 0644);
    EXPECT_EQ(ReadBytes(path), "river|1|1\r\n");
    EXPECT_EQ(ReadBytes(catalogue), "empty\r\nm\r\n");
}

}  // namespace
