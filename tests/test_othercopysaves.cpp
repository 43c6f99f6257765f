// Another copy of the program saves the catalogue or the open map between
// our reading and our save. A catalogue change is made to the file as the
// other copy left it, so both copies' changes stay; a map that changed is
// not written over unasked.
#include "mapworld.h"

#include "lib/messagebox.h"

#include <QListWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class OtherCopySaves : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 4, 4);
        world.Picture("b.bmp", 4, 4);
        SetMessageBoxSink([this](const std::string&, const std::string& text, uint8_t) {
            boxes.push_back(text);
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxSink({}); }

    std::string Catalogue() const { return world.folder.File(Text1251("Список карт.txt")); }
    // The other copy's save: the same store, a whole new file put in place.
    void OtherCopyWrites(const std::string& path, const TextList& lines) { ASSERT_TRUE(SaveTextList(lines, path)); }
    TextList Stored(const std::string& path) const {
        TextList lines;
        LoadTextList(lines, path);
        return lines;
    }
    QStringList Selector() const {
        QStringList items;
        for (int i = 0; i < ProgramEditor()->Controls().MapSelector->count(); ++i) items << ProgramEditor()->Controls().MapSelector->itemText(i);
        return items;
    }

    MapWorld world;
    std::vector<std::string> boxes;
    uint8_t answer = 1;
};

TEST_F(OtherCopySaves, BothCopiesCatalogueChangesStay) {
    world.Map("m", {});
    world.Start({"m", "x", "y", "x"});
    // Each step: what the other copy writes, then our command.
    OtherCopyWrites(Catalogue(), {"m", "x", "y", "x", "fromA"});
    AnswerNextPrompt("fromB");
    ProgramEditor()->Controls().AddMap->click();
    EXPECT_EQ(Stored(Catalogue()), (TextList{"m", "x", "y", "x", "fromA", "fromB"}));
    // The selector shows this copy's names; the other's show at the next start.
    EXPECT_EQ(Selector(), (QStringList{"m", "x", "y", "x", "fromB"}));

    // Deleting takes that name out of the file as it is now: the second "x"
    // here, though the other copy took "m" away and moved it up.
    OtherCopyWrites(Catalogue(), {"x", "y", "x", "fromA", "fromB", "fromC"});
    ProgramEditor()->Controls().MapSelector->setCurrentIndex(3);
    ProgramEditor()->Controls().DeleteMap->click();
    EXPECT_EQ(Stored(Catalogue()), (TextList{"x", "y", "fromA", "fromB", "fromC"}));
    EXPECT_EQ(Selector(), (QStringList{"m", "x", "y", "fromB"}));
    // Only the question was asked; nothing was told.
    EXPECT_EQ(boxes.size(), 1u);
}

// A change that could not be written goes with the next one, onto the file
// as it is then.
TEST_F(OtherCopySaves, AnUnwrittenCatalogueChangeGoesWithTheNext) {
    world.Map("m", {});
    world.Start({"m"});
    chmod(ToUtf8(Catalogue()).c_str(), 0444);
    AnswerNextPrompt("first");
    ProgramEditor()->Controls().AddMap->click();
    ASSERT_EQ(boxes.size(), 1u);
    chmod(ToUtf8(Catalogue()).c_str(), 0644);
    OtherCopyWrites(Catalogue(), {"m", "fromA"});
    AnswerNextPrompt("second");
    ProgramEditor()->Controls().AddMap->click();
    EXPECT_EQ(Stored(Catalogue()), (TextList{"m", "fromA", "first", "second"}));
}

class ChangedMap : public OtherCopySaves {
protected:
    void SetUp() override {
        OtherCopySaves::SetUp();
        world.Map("m", {"a|0|0", "b|0|0"});
        world.Start({"m"});
    }
    // Moves b and saves its coordinates.
    void MoveAndSaveB() {
        ProgramEditor()->Controls().PictureList->setCurrentRow(1);
        ProgramEditor()->MoveSelectedTile(300, 1000);
        ProgramEditor()->Controls().SaveCoordinates->click();
    }
};

struct Answer {
    const char* name;
    uint8_t button;
    TextList stored;     // the file after our save
    TextList editorHas;  // MapLines afterwards
    bool asksAgain;      // whether our next save asks again
};

class ChangedMapAnswers : public ChangedMap, public ::testing::WithParamInterface<Answer> {};

TEST_P(ChangedMapAnswers, AreAskedBeforeWritingOver) {
    const Answer& a = GetParam();
    OtherCopyWrites(world.MapPath("m"), {"a|1000|0", "b|0|0"});
    answer = a.button;
    MoveAndSaveB();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find(Text1251("Карта изменена другой программой:\r") + world.MapPath("m") + "\r"), 0u);
    EXPECT_EQ(Stored(world.MapPath("m")), a.stored);
    EXPECT_EQ(ProgramEditor()->Map().Lines(), a.editorHas);
    EXPECT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), ProgramEditor()->Map().Lines().size());
    EXPECT_EQ(ProgramEditor()->Tiles().size(), ProgramEditor()->Map().Lines().size());

    boxes.clear();
    answer = 3;
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().SaveCoordinates->click();
    EXPECT_EQ(boxes.size(), a.asksAgain ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChangedMapAnswers,
    ::testing::Values(
        Answer{"write_over", 1, {"a|0|0", "b|300|1000"}, {"a|0|0", "b|300|1000"}, false},
        // The map as the other copy left it; our unsaved move is gone.
        Answer{"open_again", 2, {"a|1000|0", "b|0|0"}, {"a|1000|0", "b|0|0"}, false},
        // Nothing written, the change kept for a later save.
        Answer{"closed", 3, {"a|1000|0", "b|0|0"}, {"a|0|0", "b|300|1000"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Another copy that wrote the same text changed nothing we could lose; so
// did our own saves in between.
TEST_F(ChangedMap, TheSameTextOrOurOwnSavesAreNotAskedAbout) {
    MoveAndSaveB();
    MoveAndSaveB();
    OtherCopyWrites(world.MapPath("m"), {"a|0|0", "b|600|2000"});
    MoveAndSaveB();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Stored(world.MapPath("m")), (TextList{"a|0|0", "b|900|3000"}));
}

// A picture added while the file changed: the answer "open again" shows the
// other copy's map, without a row of ours half made.
TEST_F(ChangedMap, AddingThenOpeningAgainLeavesTheRowsInStep) {
    OtherCopyWrites(world.MapPath("m"), {"a|1000|0"});
    answer = 2;
    AnswerNextPrompt("b|5|5");
    ProgramEditor()->Controls().AddPicture->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ProgramEditor()->Map().Lines(), TextList{"a|1000|0"});
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 1);
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(ProgramView()->TileCount(), 1);
}

// The box itself offers a way back: «Отмена» writes nothing and keeps every
// unsaved move for a later save.
TEST_F(ChangedMap, CancelInTheBoxWritesNothingAndKeepsTheMoves) {
    SetMessageBoxSink({});
    OtherCopyWrites(world.MapPath("m"), {"a|1000|0", "b|0|0"});
    QStringList buttons;
    ModalWatch watch([&](QWidget* box) {
        for (const char* name : {"FirstAnswer", "SecondAnswer", "ThirdAnswer"})
            if (const auto* button = box->findChild<QPushButton*>(QString::fromLatin1(name)); button && !button->isHidden())
                buttons << button->text();
        box->findChild<QPushButton*>(QStringLiteral("ThirdAnswer"))->click();
    });
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->MoveSelectedTile(7, 0);
    MoveAndSaveB();
    EXPECT_EQ(buttons, (QStringList{"Записать", "Открыть", "Отмена"}));
    EXPECT_EQ(Stored(world.MapPath("m")), (TextList{"a|1000|0", "b|0|0"}));
    EXPECT_EQ(ProgramEditor()->Map().Lines(), (TextList{"a|0|0", "b|300|1000"}));
    EXPECT_TRUE(ProgramEditor()->MapChangesPending());
    EXPECT_EQ(ProgramEditor()->Map().Position(0), QPoint(7, 0));
}

}  // namespace
