// The picture commands of the map editor: adding and deleting picture lines,
// loading a picture again, outlines, hints and the cutter button.
#include "mapworld.h"

#include "windows/cutter/picturecutter.h"
#include "windows/common/listselection.h"
#include "picture/picturepath.h"
#include "lib/messagebox.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Types text into the next prompt and presses its OK button.
void AnswerPrompt(const std::string& text, std::function<void()> after = {}) {
    OnNextModal([text, after](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(ToQString(text));
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK") {
                button->click();
                break;
            }
        if (after) after();
    });
}

struct SeenBox {
    std::string Caption;
    std::string Text;
};

// Presses button 1 ("Да") or 2 ("Нет") of the next message box.
std::shared_ptr<SeenBox> AnswerBox(int button) {
    auto seen = std::make_shared<SeenBox>();
    OnNextModal([seen, button](QWidget* box) {
        seen->Caption = FromQString(box->windowTitle());
        if (const auto* text = box->findChild<QLabel*>(QStringLiteral("Text"))) seen->Text = FromQString(text->text());
        box->findChild<QPushButton*>(QString::fromLatin1(AnswerButtonName(uint8_t(button))))->click();
    });
    return seen;
}

QStringList ListItems() {
    QStringList items;
    for (int i = 0; i < ProgramEditor()->Controls().PictureList->count(); ++i) items << ProgramEditor()->Controls().PictureList->item(i)->text();
    return items;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

class PictureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 4, 3, Qt::blue);
        world.Picture("b.bmp", 5, 2, Qt::blue);
        world.Picture("c.bmp", 6, 7, Qt::blue);
    }
    void StartWith(const TextList& lines) {
        world.Map("m", lines);
        world.Start({"m"});
    }
    void Select(int row) { ProgramEditor()->Controls().PictureList->setCurrentRow(row); }
    std::string MapFile() const { return ReadBytes(world.MapPath("m")); }

    MapWorld world;
};

TEST_F(PictureCommands, AddedTextBecomesLineItemAndTile) {
    struct Case {
        const char* Text;
        QPoint Place;
        QSize Size;
        const char* Hint;
    };
    const std::vector<Case> cases = {
        {"a", {0, 0}, {4, 3}, "a"},
        {"b|120|40", {120, 40}, {5, 2}, "b"},
        {"c|-3|4294967396", {-3, 100}, {6, 7}, "c"},
    };
    StartWith({"a|5|5"});
    Select(0);
    std::string file = "a|5|5\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        AnswerPrompt(c.Text);
        ProgramEditor()->Controls().AddPicture->click();
        file += std::string(c.Text) + "\r\n";
        EXPECT_EQ(MapFile(), file);
        EXPECT_EQ(ProgramEditor()->Map().Lines().back(), c.Text);
        // The list shows the whole text, not only the name.
        EXPECT_EQ(ListItems().back(), QString::fromUtf8(c.Text));
        ASSERT_EQ(ProgramEditor()->Tiles().size(), ProgramEditor()->Map().Lines().size());
        const PictureTile* tile = ProgramEditor()->Tiles().back();
        EXPECT_EQ(QPoint(tile->Left(), tile->Top()), c.Place);
        EXPECT_EQ(QSize(tile->Width(), tile->Height()), c.Size);
        EXPECT_EQ(tile->Hint(), c.Hint);
        // The new picture is the selected one.
        EXPECT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), ProgramEditor()->Controls().PictureList->count() - 1);
    }
    EXPECT_EQ(ProgramView()->TileCount(), 4);

    // A cancelled prompt adds nothing.
    OnNextModal([](QWidget* dialog) { dialog->close(); });
    ProgramEditor()->Controls().AddPicture->click();
    EXPECT_EQ(ProgramEditor()->Map().Lines().size(), 4u);
    EXPECT_EQ(MapFile(), file);
}

TEST_F(PictureCommands, MissingPictureIsReportedAfterItsLineIsStored) {
    StartWith({});
    std::string fileWhenReported;
    std::shared_ptr<SeenBox> box;
    AnswerPrompt("nothing|1|2", [&] {
        box = AnswerBox(1);
        // Runs when the box is up: by then the file must hold the line.
        QTimer::singleShot(0, [&] { fileWhenReported = MapFile(); });
    });
    ProgramEditor()->Controls().AddPicture->click();
    ASSERT_TRUE(box);
    // The CR of the message starts the box's second line.
    EXPECT_EQ(box->Text, Text1251("Нет файла изображения:") + "\n" + PicturePath("nothing"));
    EXPECT_EQ(fileWhenReported, "nothing|1|2\r\n");
    EXPECT_EQ(ProgramEditor()->Map().Lines(), TextList{"nothing|1|2"});
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_FALSE(ProgramEditor()->Tiles()[0]->HasPicture());
}

// A file whose name holds a sign that a folder search takes as a wildcard is
// still the file of that name: adding, loading again and opening all find it.
TEST_F(PictureCommands, PicturesNamedWithWildcardSignsAreFoundWhereverTheyAreLoaded) {
    world.Picture("q?.bmp", 3, 9, Qt::blue);
    world.Picture("st*r.bmp", 8, 2, Qt::blue);
    std::vector<std::string> seen;
    auto collect = [&](const MessageBoxes& boxes) { seen.insert(seen.end(), boxes.texts.begin(), boxes.texts.end()); };
    {
        MessageBoxes boxes;
        StartWith({"q?|1|1"});
        collect(boxes);
    }
    std::unique_ptr<MessageBoxes> afterPrompt;
    AnswerPrompt("st*r|2|2", [&] { afterPrompt = std::make_unique<MessageBoxes>(); });
    ProgramEditor()->Controls().AddPicture->click();
    ASSERT_TRUE(afterPrompt);
    collect(*afterPrompt);
    afterPrompt.reset();
    {
        MessageBoxes boxes;
        for (int row : {0, 1}) {
            Select(row);
            ProgramEditor()->Controls().ReloadPicture->click();  // loaded again
        }
        ProgramEditor()->Controls().OpenMap->click();  // the map opened again
        collect(boxes);
    }
    EXPECT_EQ(seen, std::vector<std::string>{});
    std::vector<QSize> sizes;
    for (const PictureTile* tile : ProgramEditor()->Tiles()) sizes.push_back(QSize(tile->Width(), tile->Height()));
    EXPECT_EQ(sizes, (std::vector<QSize>{{3, 9}, {8, 2}}));
}

TEST_F(PictureCommands, DeletingKeepsListLinesAndTilesInStep) {
    StartWith({"a|0|0", "b|10|0", "c|20|0"});
    const std::vector<PictureTile*> before = ProgramEditor()->Tiles();

    // "Нет" changes nothing.
    Select(0);
    AnswerBox(2);
    ProgramEditor()->Controls().DeletePicture->click();
    EXPECT_EQ(ProgramEditor()->Map().Lines().size(), 3u);
    EXPECT_EQ(ProgramEditor()->Tiles(), before);

    Select(0);
    auto box = AnswerBox(1);
    ProgramEditor()->Controls().DeletePicture->click();
    EXPECT_EQ(box->Caption, Text1251("Хотите удалить?"));
    EXPECT_EQ(box->Text, "a|0|0");  // the whole line, as stored
    EXPECT_EQ(ProgramEditor()->Map().Lines(), (TextList{"b|10|0", "c|20|0"}));
    EXPECT_EQ(ListItems(), (QStringList{"b", "c"}));
    EXPECT_EQ(ProgramEditor()->Tiles(), (std::vector<PictureTile*>{before[1], before[2]}));
    EXPECT_EQ(ProgramView()->TileCount(), 2);
    EXPECT_EQ(ProgramEditor()->Tiles()[0]->Left(), 10);
    EXPECT_EQ(MapFile(), "b|10|0\r\nc|20|0\r\n");
    EXPECT_TRUE(Exists(world.folder.File("img/a.bmp")));  // the picture file stays

    // Nothing is selected afterwards, so a second press asks nothing.
    MessageBoxes boxes;
    ProgramEditor()->Controls().DeletePicture->click();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(ProgramEditor()->Map().Lines().size(), 2u);
}

TEST_F(PictureCommands, DeletingTheOnlyPictureLeavesAnEmptyMapFile) {
    StartWith({"a|3|4"});
    Select(0);
    AnswerBox(1);
    ProgramEditor()->Controls().DeletePicture->click();
    EXPECT_TRUE(Exists(world.MapPath("m")));
    EXPECT_EQ(MapFile(), "");
    EXPECT_TRUE(ProgramEditor()->Tiles().empty());
    EXPECT_EQ(ProgramView()->TileCount(), 0);
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 0);
}

TEST_F(PictureCommands, AddingBeforeAnyMapIsOpenedShowsTheTileAndWritesNothing) {
    // A catalogue whose only name is empty: nothing opens.
    world.Start({""});
    ASSERT_TRUE(ProgramEditor()->Map().Path().empty());
    const QStringList filesBefore = QDir(QString::fromStdString(ToUtf8(world.folder.Path()))).entryList(QDir::Files);
    AnswerPrompt("b|7|8");
    ProgramEditor()->Controls().AddPicture->click();
    EXPECT_EQ(ListItems(), QStringList{"b|7|8"});
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(QPoint(ProgramEditor()->Tiles()[0]->Left(), ProgramEditor()->Tiles()[0]->Top()), QPoint(7, 8));
    EXPECT_TRUE(ProgramEditor()->Tiles()[0]->HasPicture());
    EXPECT_EQ(QDir(QString::fromStdString(ToUtf8(world.folder.Path()))).entryList(QDir::Files), filesBefore);
}

// Red on every pixel of the outer border, the picture's own colour inside.
void ExpectFramed(const PictureTile* tile, QRgb inside) {
    const QImage& picture = tile->Picture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool border = x == 0 || y == 0 || x == picture.width() - 1 || y == picture.height() - 1;
            ASSERT_EQ(picture.pixel(x, y), border ? kRed : inside) << x << "," << y;
        }
}

TEST_F(PictureCommands, OutlineFramesTheSelectedPictureOnly) {
    const std::vector<QSize> sizes = {{6, 4}, {1, 1}, {1, 5}, {7, 1}, {2, 2}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width() * 100 + size.height());
        world.Picture("p.bmp", size.width(), size.height(), Qt::blue);
        StartWith({"p", "a"});
        const QImage other = ProgramEditor()->Tiles()[1]->Picture();
        ProgramEditor()->Controls().Outline->click();  // nothing selected
        EXPECT_EQ(ProgramEditor()->Tiles()[0]->Picture().pixel(0, 0), kBlue);
        Select(0);
        ProgramEditor()->Controls().Outline->click();
        ExpectFramed(ProgramEditor()->Tiles()[0], kBlue);
        ProgramEditor()->Controls().Outline->click();  // the same frame again
        ExpectFramed(ProgramEditor()->Tiles()[0], kBlue);
        EXPECT_EQ(QSize(ProgramEditor()->Tiles()[0]->Width(), ProgramEditor()->Tiles()[0]->Height()), size);
        EXPECT_EQ(ProgramEditor()->Tiles()[1]->Picture(), other);
        // Only the picture in memory changes, never its file.
        world.Stop();
    }
}

TEST_F(PictureCommands, OutlineEveryPicture) {
    {
        MessageBoxes boxes;  // the missing picture's report
        StartWith({"a|0|0", "missing", "c|9|9"});
    }
    ProgramEditor()->Controls().OutlineAll->click();
    ExpectFramed(ProgramEditor()->Tiles()[0], kBlue);
    ExpectFramed(ProgramEditor()->Tiles()[2], kBlue);
    // A tile whose picture failed is 0 x 0: its blank picture has no pixel
    // to frame, and it stays empty.
    EXPECT_EQ(ProgramEditor()->Tiles()[1]->Width(), 0);
    EXPECT_EQ(ProgramEditor()->Tiles()[1]->Height(), 0);

    world.Stop();
    StartWith({});
    ProgramEditor()->Controls().OutlineAll->click();  // an empty map: nothing to do
    EXPECT_EQ(ProgramView()->TileCount(), 0);
}

// The added picture is what the next command acts on, and the view shows it
// wherever it lies.
TEST_F(PictureCommands, AnAddedPictureIsSelectedAndBroughtIntoView) {
    StartWith({"a|5|5"});
    ASSERT_TRUE(ShowMapWindow(400, 300));
    Select(0);
    AnswerPrompt("b|3000|2000");
    ProgramEditor()->Controls().AddPicture->click();
    ASSERT_EQ(SelectedIndex(ProgramEditor()->Controls().PictureList), 1);
    const PictureTile* added = ProgramEditor()->Tiles().at(1);
    EXPECT_TRUE(QRect(QPoint(0, 0), ProgramView()->viewport()->size()).contains(QPoint(added->Left(), added->Top())))
        << added->Left() << "," << added->Top();
    // The step buttons move it, not the picture selected before.
    ProgramEditor()->Controls().StepButtons[8]->click();  // right 1
    EXPECT_EQ(ProgramEditor()->Map().Position(1), QPoint(3001, 2000));
    EXPECT_EQ(ProgramEditor()->Map().Position(0), QPoint(5, 5));
}

// An added picture's item shows its line as typed; once its position is
// saved the item shows the saved line. An opened picture's item stays its name.
TEST_F(PictureCommands, AfterASaveTheItemShowsTheSavedLine) {
    const std::vector<std::pair<const char*, std::function<void()>>> saves = {
        {"the button", [] { ProgramEditor()->Controls().SaveCoordinates->click(); }},
        {"every move", [] { ProgramEditor()->SavePendingChanges(); }},
    };
    for (const auto& [how, save] : saves) {
        SCOPED_TRACE(how);
        StartWith({"a|5|5"});
        AnswerPrompt("b|300|300");
        ProgramEditor()->Controls().AddPicture->click();
        ProgramEditor()->Controls().StepButtons[9]->click();  // right 10: the added picture
        Select(0);
        ProgramEditor()->Controls().StepButtons[9]->click();
        Select(1);
        save();
        EXPECT_EQ(MapFile().substr(MapFile().find("b|")), "b|310|300\r\n");
        EXPECT_EQ(ListItems(), (QStringList{"a", "b|310|300"}));
        world.Stop();
    }
}

// «все» frames every picture of the map, also one just added and one whose
// deletion was taken back.
TEST_F(PictureCommands, OutlineEveryPictureAlsoAddedAndPutBack) {
    StartWith({"a|0|0", "b|10|0"});
    AnswerPrompt("c|20|0");
    ProgramEditor()->Controls().AddPicture->click();
    Select(1);
    AnswerBox(1);  // «Да»: delete b
    ProgramEditor()->Controls().DeletePicture->click();
    ASSERT_EQ(ProgramEditor()->Map().Lines().size(), 2u);
    ProgramEditor()->UndoChange();
    ASSERT_EQ(ProgramEditor()->Map().Lines().size(), 3u);
    ProgramEditor()->Controls().OutlineAll->click();
    for (const PictureTile* tile : ProgramEditor()->Tiles()) ExpectFramed(tile, kBlue);
    // Reduced, the view draws each frame round the picture's place.
    ASSERT_TRUE(ShowMapWindow(400, 300));
    ProgramView()->SetZoom(0.5, QPoint(0, 0));
    const QImage shown = ProgramView()->viewport()->grab().toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(5, 0), QPoint(10, 0)})
        EXPECT_EQ(shown.pixel(corner), kRed) << corner.x();
}

TEST_F(PictureCommands, PalettePictureIsFramedInRed) {
    QImage indexed(5, 4, QImage::Format_Indexed8);
    indexed.setColorTable({kBlue, qRgb(0, 255, 0)});
    indexed.fill(0);
    indexed.save(QString::fromStdString(ToUtf8(world.folder.File("img/pal.bmp"))), "BMP");
    StartWith({"pal"});
    Select(0);
    ProgramEditor()->Controls().Outline->click();
    ExpectFramed(ProgramEditor()->Tiles()[0], kBlue);
}

TEST_F(PictureCommands, LoadingAgainDropsTheOutlineAndKeepsThePlace) {
    StartWith({"a|10|20", "b"});
    Select(0);
    ProgramEditor()->Controls().Outline->click();
    PictureTile* tile = ProgramEditor()->Tiles()[0];
    tile->SetLeft(50);  // moved, not yet saved
    ProgramEditor()->Controls().ReloadPicture->click();
    EXPECT_EQ(tile->Picture().pixel(0, 0), kBlue);
    EXPECT_EQ(QPoint(tile->Left(), tile->Top()), QPoint(50, 20));

    // A changed file is read again, size and all.
    world.Picture("a.bmp", 9, 8, Qt::green);
    ProgramEditor()->Controls().ReloadPicture->click();
    EXPECT_EQ(QSize(tile->Width(), tile->Height()), QSize(9, 8));

    // A file gone: reported, and the tile keeps what it had.
    ProgramEditor()->Controls().Outline->click();
    QFile::remove(QString::fromStdString(ToUtf8(world.folder.File("img/a.bmp"))));
    {
        MessageBoxes boxes;
        ProgramEditor()->Controls().ReloadPicture->click();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{Text1251("Нет файла изображения:") + "\n" + PicturePath("a")});
    }
    ExpectFramed(tile, qRgb(0, 255, 0));
}

TEST_F(PictureCommands, HintsFollowTheCheckBoxOnlyWhenItIsClicked) {
    StartWith({"a", "b"});
    auto hints = [] {
        std::vector<bool> shown;
        for (const PictureTile* tile : ProgramEditor()->Tiles()) shown.push_back(tile->ShowHint());
        return shown;
    };
    ProgramEditor()->Controls().NameHints->click();
    EXPECT_EQ(hints(), (std::vector<bool>{true, true}));
    AnswerPrompt("c");
    ProgramEditor()->Controls().AddPicture->click();
    EXPECT_TRUE(ProgramEditor()->Controls().NameHints->isChecked());
    EXPECT_EQ(hints(), (std::vector<bool>{true, true, false}));
    ProgramEditor()->Controls().NameHints->setChecked(false);  // not a click
    EXPECT_EQ(hints(), (std::vector<bool>{true, true, false}));
    ProgramEditor()->Controls().NameHints->click();
    EXPECT_EQ(hints(), (std::vector<bool>{true, true, true}));
    ProgramEditor()->Controls().NameHints->click();
    EXPECT_EQ(hints(), (std::vector<bool>{false, false, false}));
}

TEST_F(PictureCommands, CutterButtonShowsTheCutterWithItsState) {
    StartWith({});
    ProgramCutter()->CropRect = {1, 2, 3, 4};
    ProgramEditor()->Controls().ShowCutter->click();
    EXPECT_TRUE(ProgramCutter()->isVisible());
    ProgramCutter()->close();
    EXPECT_FALSE(ProgramCutter()->isVisible());
    ProgramEditor()->Controls().ShowCutter->click();
    EXPECT_TRUE(ProgramCutter()->isVisible());
    EXPECT_EQ(ProgramCutter()->CropRect, (CropRectangle{1, 2, 3, 4}));
    // Minimised, it is still shown, yet out of sight: the button brings it back.
    ProgramCutter()->setWindowState(Qt::WindowMinimized);
    ProgramEditor()->Controls().ShowCutter->click();
    EXPECT_FALSE(ProgramCutter()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(ProgramCutter()->isVisible());
    ProgramCutter()->hide();
}

}  // namespace
