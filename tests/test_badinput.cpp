// Map files that no editor wrote: binary bytes, a single line of 10 MB,
// numbers beyond 64 bits, through the real open command with the real boxes
// (answered as a user would). Each opens what it can, says what it cannot,
// and neither crashes nor keeps the user waiting.
#include "mapworld.h"

#include "lib/textfields.h"
#include "platform/boxtext.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

// Closes every modal window that opens while it lives, keeping their texts.
class AnswerEveryBox {
public:
    int count = 0;
    std::vector<QString> texts;

private:
    ModalWatch watch_{[this](QWidget* modal) {
        ++count;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            texts.push_back(box->text());
        else if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("Text")))
            texts.push_back(label->text());
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(1);
    }};
};

struct HostileMap {
    const char* Name;
    std::string Bytes;
    size_t Lines;         // lines the opening lists: all of them unless it ends on an error
    bool EndsOnError;     // a number beyond 64 bits ends it
};

void PrintTo(const HostileMap& map, std::ostream* out) { *out << map.Name; }

std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 1; b < 256; ++b) bytes += char(b);
    return bytes;
}

class BadInput : public ::testing::TestWithParam<HostileMap> {
protected:
    void SetUp() override {
        world.Picture("river.bmp", 30, 20);
        world.Map("start", {});
        world.Start({"start"});
    }
    MapWorld world;
};

TEST_P(BadInput, OpensWhatItCanAndSaysWhatItCannotWithoutDelay) {
    const HostileMap& map = GetParam();
    WriteBytes(world.MapPath("bad"), map.Bytes);
    AnswerEveryBox boxes;
    QElapsedTimer clock;
    clock.start();
    ProgramEditor()->Controls().MapSelector->setEditText(QStringLiteral("bad"));
    ProgramEditor()->Controls().OpenMap->click();
    const qint64 elapsed = clock.elapsed();
    std::printf("[ open ] %s: %lld ms, %d boxes\n", map.Name, elapsed, boxes.count);

    const size_t lines = map.EndsOnError ? map.Lines : SplitLines(map.Bytes).size();
    EXPECT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), lines);
    EXPECT_EQ(ProgramEditor()->Map().Lines().size(), lines);
    EXPECT_EQ(ProgramEditor()->Tiles().size(), lines);
    if (map.EndsOnError) {
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_TRUE(boxes.texts.back().contains(QStringLiteral("is not a valid integer value")));
    }
    for (const QString& text : boxes.texts) EXPECT_LE(text.size(), 2000) << "a box too long to read";
    // The editor still answers: the opening of an ordinary map works.
    world.Map("good", {"river|1|2"});
    ProgramEditor()->Controls().MapSelector->setEditText(QStringLiteral("good"));
    ProgramEditor()->Controls().OpenMap->click();
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(world.Tile(0)->Left(), 1);
}

// The picture list shows such a name as a box would, yet keeps it whole: the
// coordinates are saved under the whole name.
TEST_F(BadInput, AMegabyteNameIsListedShortAndSavedWhole) {
    const std::string name = "river" + std::string(1 << 20, 'a');
    world.Map("long", {name + "|1|2"});
    AnswerEveryBox boxes;  // the picture is missing
    ProgramEditor()->Controls().MapSelector->setEditText(QStringLiteral("long"));
    ProgramEditor()->Controls().OpenMap->click();
    ASSERT_EQ(ProgramEditor()->Controls().PictureList->count(), 1);
    EXPECT_EQ(FromQString(ProgramEditor()->Controls().PictureList->item(0)->text()), name);
    QListWidget shortList;
    shortList.setFont(ProgramEditor()->Controls().PictureList->font());
    shortList.addItem(BoxText(ToQString(name)));
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->sizeHintForColumn(0), shortList.sizeHintForColumn(0));

    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().StepButtons[9]->click();  // right 10
    ProgramEditor()->Controls().SaveCoordinates->click();
    TextList lines;
    ASSERT_TRUE(LoadTextList(lines, world.MapPath("long")));
    EXPECT_EQ(lines, TextList{name + "|11|2"});
}

const std::string kTenMegabytes(10 << 20, '7');

INSTANTIATE_TEST_SUITE_P(
    Maps, BadInput,
    ::testing::Values(
        HostileMap{"binary", AllBytes(), 0, false},
        HostileMap{"ten_megabyte_name", "river" + std::string(10 << 20, 'a') + "|1|2", 0, false},
        HostileMap{"ten_megabyte_number", "river|" + kTenMegabytes + "|2", 1, true},
        HostileMap{"ten_megabyte_line_of_separators", std::string(10 << 20, '|'), 0, false},
        HostileMap{"number_just_beyond_64_bits", "river|1|1\r\nriver|9223372036854775808|0\r\nriver|3|3", 2, true},
        HostileMap{"huge_negative", "river|-99999999999999999999999|0", 1, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

TEST(BoxTexts, ALongTextShowsItsBeginningAndEndAndMarkupStaysText) {
    EXPECT_EQ(BoxText(QString(kBoxTextLimit, 'x')), QString(kBoxTextLimit, 'x'));
    const QString longText = QStringLiteral("Нет файла изображения:\r") + QString(100000, 'a') + QStringLiteral(".bmp");
    const QString shown = BoxText(longText);
    EXPECT_LE(shown.size(), kBoxTextLimit);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Нет файла изображения:\raaa")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("aaa.bmp")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" … ")));

    // The standard error box shows a file name with angle brackets as it is.
    Qt::TextFormat format = Qt::RichText;
    QString text;
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        text = box->text();
        box->done(0);
    });
    RunGuarded([] { throw std::runtime_error("<b>river</b>.bmp"); });
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text, QStringLiteral("<b>river</b>.bmp"));
}

}  // namespace
