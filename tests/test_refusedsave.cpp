// A map or catalogue not read whole (held, forbidden, cut short at a zero
// byte, stopped at a bad line) is told once when it is read, and each command
// whose save a guard then refuses says so once, naming why; the file stays
// as it was. A save that fails otherwise stays silent, as every save does.
#include "mapworld.h"

#include "lib/messagebox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Types text into the next prompt and presses its OK button.
void AnswerPrompt(const std::string& text) {
    OnNextModal([text](QWidget* dialog) {
        dialog->findChild<QLineEdit*>()->setText(ToQString(text));
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK") button->click();
    });
}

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

struct MapCommand {
    const char* name;
    std::function<void()> run;
};

// Every command that writes the current map, on its first picture.
std::vector<MapCommand> CommandsThatWriteTheMap() {
    return {
        {"save coordinates", [] {
             Form2->ListBox1->setCurrentRow(0);
             Form2->MoveSelectedTile(7, 0);
             Form2->Button19->click();
         }},
        {"add a picture", [] {
             AnswerPrompt("lake|5|5");
             Form2->Button1->click();
         }},
        {"delete a picture", [] {
             Form2->ListBox1->setCurrentRow(0);
             Form2->Button2->click();
         }},
    };
}

// A coordinate beyond 64 bits stops the opening half way: each command that
// would write the map says once that it did not, and the file stays.
TEST_F(RefusedSaves, AHalfReadMapIsNotWrittenAndEachCommandSaysSo) {
    const TextList lines = {"river|1|1", "river|99999999999999999999|0", "river|3|3"};
    world.Map("m", lines);
    world.Map("empty", {});
    world.Start({"empty", "m"});
    world.Open("m");
    ASSERT_EQ(world.errors.size(), 1u);  // the number, in the standard error box
    const std::string before = ReadBytes(world.MapPath("m"));
    for (const MapCommand& c : CommandsThatWriteTheMap()) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.run();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(Text1251("Изменение не записано в карту:\r") + world.MapPath("m") + "\r"), 0u);
        EXPECT_NE(told[0].find(Text1251("строка с ошибкой")), std::string::npos);
        EXPECT_EQ(told[0].find(Text1251("другая программа")), std::string::npos);
        EXPECT_NE(told[0].find(Text1251("откройте карту снова")), std::string::npos);
        EXPECT_EQ(ReadBytes(world.MapPath("m")), before);
    }

    // Mended and opened again, the map is written without a word.
    world.Map("m", {"river|1|1"});
    world.Open("m");
    boxes.clear();
    Form2->ListBox1->setCurrentRow(0);
    Form2->Button19->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "river|1|1\r\n");
}

// A save that fails for another reason (here another copy holds the file)
// stays as silent as the store keeps it.
TEST_F(RefusedSaves, AnOrdinaryFailedSaveStaysSilent) {
    world.Map("m", {"river|1|1"});
    world.Start({"m"});
    QProcess holder;
    holder.start(QString::fromStdString(HelperProcessPath()),
                 {QStringLiteral("hold"), QString::fromStdString(ToUtf8(world.MapPath("m"))), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    Form2->ListBox1->setCurrentRow(0);
    Form2->MoveSelectedTile(10, 0);
    Form2->Button19->click();
    EXPECT_TRUE(boxes.empty());
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "river|1|1\r\n");
}

// A map that another program held at its opening: adding a picture tells
// that reason, not a bad line, and the held file is left alone.
TEST_F(RefusedSaves, AMapHeldAtItsOpeningIsNotWrittenAndTheCommandSaysWhy) {
    world.Map("m", {"river|1|1"});
    world.Map("empty", {});
    world.Start({"empty", "m"});
    QProcess holder;
    holder.start(QString::fromStdString(HelperProcessPath()),
                 {QStringLiteral("hold"), QString::fromStdString(ToUtf8(world.MapPath("m"))), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    world.Open("m");
    holder.kill();
    holder.waitForFinished();
    boxes.clear();
    AnswerPrompt("lake|5|5");
    Form2->Button1->click();
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find(Text1251("Изменение не записано в карту:\r") + world.MapPath("m") + "\r"), 0u);
    EXPECT_NE(told[0].find(Text1251("другая программа")), std::string::npos);
    EXPECT_EQ(told[0].find(Text1251("строка с ошибкой")), std::string::npos);
    EXPECT_EQ(ReadBytes(world.MapPath("m")), "river|1|1\r\n");
}

TEST_F(RefusedSaves, AnUnreadableCatalogueIsNotWrittenAndEachCommandSaysSo) {
    const std::string catalogue = world.folder.File(Text1251("Список карт.txt"));
    world.Map("m", {});
    world.Start({"m"});
    // As start-up leaves it when another copy held the catalogue.
    Form2->CatalogueUnreadable = true;
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"add a map", [] {
             AnswerPrompt("new");
             Form2->Button24->click();
         }},
        {"delete a map", [] {
             Form2->ComboBox1->setCurrentIndex(0);
             Form2->Button25->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.command();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(Text1251("Изменение не записано в список карт:\r") + catalogue + "\r"), 0u);
        EXPECT_EQ(ReadBytes(catalogue), "m\r\n");
    }
}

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

// One zero byte early in a long map leaves out the rest of its piece. The map
// opens as far as it was read, the user is told once, and no command writes
// the part that was read over the whole file, until the map opens whole.
TEST_F(RefusedSaves, AMapReadShortAtAZeroByteIsToldOnceAndNeverWrittenOver) {
    constexpr int kLines = 8005;
    const std::string path = world.MapPath("m");
    const std::string damaged = MapBytes(kLines, 1);
    WriteBytes(path, damaged);
    world.Map("empty", {});
    world.Start({"empty", "m"});
    boxes.clear();
    world.Open("m");
    const std::string notice = Text1251("Карта прочитана не полностью:\r") + path + "\r";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first.find(notice), 0u);
    EXPECT_NE(boxes[0].first.find(Text1251("нулевой байт")), std::string::npos);
    // What was read is shown: up to the zero byte, then the later pieces,
    // the first of them joined to line 1.
    ASSERT_GT(Form2->MapLines.size(), 2u);
    EXPECT_LT(Form2->MapLines.size(), size_t(kLines));
    EXPECT_EQ(Form2->MapLines[0], "river|0|0");
    EXPECT_EQ(Form2->MapLines[1].find("river|1|1"), 0u);
    EXPECT_NE(Form2->MapLines[1], "river|1|1");
    EXPECT_EQ(size_t(Form2->ListBox1->count()), Form2->MapLines.size());
    EXPECT_EQ(Form2->Tiles.size(), Form2->MapLines.size());

    for (const MapCommand& c : CommandsThatWriteTheMap()) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.run();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(Text1251("Изменение не записано в карту:\r") + path + "\r"), 0u);
        EXPECT_NE(told[0].find(Text1251("нулевой байт")), std::string::npos);
        EXPECT_NE(told[0].find(Text1251("откройте карту снова")), std::string::npos);
        EXPECT_TRUE(Saying(notice).empty());  // the opening's notice is not repeated
        EXPECT_TRUE(ReadBytes(path) == damaged) << "the map file changed";
    }

    // Mended and opened again: the map opens whole, silently, and saves.
    const std::string mended = MapBytes(kLines, -1);
    WriteBytes(path, mended);
    boxes.clear();
    world.Open("m");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(Form2->MapLines.size(), size_t(kLines));
    Form2->ListBox1->setCurrentRow(1);
    Form2->MoveSelectedTile(10, 0);
    Form2->Button19->click();
    EXPECT_TRUE(boxes.empty());
    std::string expected = mended;
    expected.replace(expected.find("river|1|1"), 9, "river|11|1");
    EXPECT_TRUE(ReadBytes(path) == expected);
}

// The catalogue read short at start-up: told once, never written over in
// this run; a start with the mended file writes it again.
TEST_F(RefusedSaves, ACatalogueReadShortAtAZeroByteIsToldOnceAndNeverWrittenOver) {
    const std::string catalogue = world.folder.File(Text1251("Список карт.txt"));
    const std::string damaged = std::string("m\r\nfi\0rst\r\nsecond\r\n", 19);
    WriteBytes(catalogue, damaged);
    world.Map("m", {"river|1|1"});
    StartProgramWindows();
    const std::string notice = Text1251("Список карт прочитан не полностью:\r") + catalogue + "\r";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first.find(notice), 0u);
    EXPECT_NE(boxes[0].first.find(Text1251("нулевой байт")), std::string::npos);
    ASSERT_EQ(Form2->ComboBox1->count(), 2);
    EXPECT_EQ(Form2->ComboBox1->itemText(1), "fi");
    EXPECT_EQ(Form2->MapLines, TextList{"river|1|1"});  // the first map opens as ever

    boxes.clear();
    AnswerPrompt("new");
    Form2->Button24->click();
    std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find(Text1251("Изменение не записано в список карт:\r") + catalogue + "\r"), 0u);
    EXPECT_NE(told[0].find(Text1251("нулевой байт")), std::string::npos);
    EXPECT_NE(told[0].find(Text1251("запустите Землевид снова")), std::string::npos);
    EXPECT_TRUE(ReadBytes(catalogue) == damaged);

    world.Stop();
    WriteBytes(catalogue, "m\r\nfirst\r\nsecond\r\n");
    boxes.clear();
    StartProgramWindows();
    EXPECT_TRUE(boxes.empty());
    AnswerPrompt("new");
    Form2->Button24->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(catalogue), "m\r\nfirst\r\nsecond\r\nnew\r\n");
}

// A file the user may not read is not said to be held by another program,
// neither when it is read nor when a save is refused.
TEST_F(RefusedSaves, AFileTheUserMayNotReadIsReportedSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    const std::string path = world.MapPath("m");
    const std::string catalogue = world.folder.File(Text1251("Список карт.txt"));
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
             AnswerPrompt("lake|5|5");
             Form2->Button1->click();
         }, Text1251("Изменение не записано в карту:\r") + path + "\r"},
        {"add a map", [] {
             AnswerPrompt("new");
             Form2->Button24->click();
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
