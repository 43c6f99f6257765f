// A command whose save a guard refuses (a map opened only in part, a
// catalogue that could not be read) says so once; a save that fails
// otherwise stays silent, as every save does.
#include "mapworld.h"

#include "lib/messagebox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>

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

    MapWorld world;
    std::vector<std::pair<std::string, uint8_t>> boxes;
};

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
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"save coordinates", [] {
             Form2->ListBox1->setCurrentRow(0);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.command();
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

}  // namespace
