// The catalogue commands of the map editor: adding and deleting map names,
// and the first prompt of start-up.
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "lib/messagebox.h"
#include "lib/paths.h"
#include "platform/guarded.h"
#include "platform/text1251.h"
#include "support/testsupport.h"
#include "support/windowsinfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Widgets hold Unicode text, so expected captions and items go through this. Expected file bytes
// go through Text1251 instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The search covers nested children. Qt marks a shortcut letter with an ampersand in the caption,
// so it is removed before comparing. Answer clicks the result unchecked, so a caption passed there
// must match exactly.
QPushButton* FindButton(QWidget* dialog, const QString& caption) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (QString(button->text()).remove(QLatin1Char('&')) == caption) return button;
    return nullptr;
}

QStringList LabelTexts(QWidget* dialog) {
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// What a modal window showed before the test acted on it.
struct Shown {
    // Stays false when no modal window came, which is how a test tells an unasked question from an
    // answered one.
    bool Opened = false;
    QString Title;
    QStringList Labels;
    // Read before anything is typed, so it holds the default the prompt offered. It stays empty
    // for a box without a field.
    QString FieldText;
    bool OtherWindowVisible = false;
};

// Answers the next modal window: types into its field when text is given,
// then presses the button with the caption (an empty caption: the close box).
std::shared_ptr<Shown> Answer(const QString& caption, const QString& text = {}) {
    // The record is shared with the callback, which runs after this function has returned. A test
    // that doesn't need the record can therefore drop the result.
    auto shown = std::make_shared<Shown>();
    // This only queues the reply. It must come before the call that opens the window, because that
    // call doesn't return until the window is answered.
    OnNextModal([shown, caption, text](QWidget* modal) {
        shown->Opened = true;
        shown->Title = modal->windowTitle();
        shown->Labels = LabelTexts(modal);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != modal && window->isVisible()) shown->OtherWindowVisible = true;
        if (auto* field = modal->findChild<QLineEdit*>()) {
            shown->FieldText = field->text();
            // Empty text leaves the default in place, so a test that wants a blank name has to
            // type spaces.
            if (!text.isEmpty()) field->setText(text);
        }
        if (caption.isEmpty())
            modal->close();
        else
            FindButton(modal, caption)->click();
    });
    return shown;
}

// A test writes the catalogue file, calls Start, queues an Answer and then presses a command. The
// results are compared in three places that must agree: the file's bytes, the names in memory and
// the selector's items.
class CatalogueInTheEditor : public WindowsInFolder {
protected:
    void TearDown() override {
        WindowsInFolder::TearDown();
        // Checked after the base has torn down, so errors recorded during that step count too. The
        // message is only built on failure, so front() is not called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    // The command buttons, pressed as the user does.
    void Add() { ProgramEditor()->Controls().AddMap->click(); }
    // The click runs the whole command, including its question, before it returns.
    void Delete() { ProgramEditor()->Controls().DeleteMap->click(); }
};

}  // namespace

TEST_F(CatalogueInTheEditor, AMissingCatalogueAsksBeforeAnyWindowShowsAndWritesTheName) {
    // No catalogue has been written, so the prompt comes up inside Start and its answer must
    // already be waiting.
    auto prompt = Answer("OK", U("Моя карта"));
    Start();
    ASSERT_TRUE(prompt->Opened);
    EXPECT_FALSE(prompt->OtherWindowVisible);
    EXPECT_EQ(prompt->Title, "Test title");
    EXPECT_TRUE(prompt->Labels.contains(U("Введите название карты:")));
    EXPECT_EQ(prompt->FieldText, U("Карта"));

    // The file holds one name per line in Windows-1251, each ended by CR LF, the last one
    // included.
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Моя карта") + "\r\n");
    EXPECT_EQ(ProgramEditor()->MapCatalogue().Names(), TextList{Text1251("Моя карта")});
    EXPECT_EQ(SelectorItems(), QStringList{U("Моя карта")});  // listed once
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), U("Моя карта"));
    EXPECT_TRUE(ProgramEditor()->isVisible());
}

TEST_F(CatalogueInTheEditor, AcceptingThePromptUnchangedAddsKartaAndKeepsTheSelection) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    Start();
    auto prompt = Answer("OK");
    Add();
    ASSERT_TRUE(prompt->Opened);
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Мир\r\nКарта\r\n"));
    EXPECT_EQ(ProgramEditor()->MapCatalogue().Names(), (TextList{Text1251("Мир"), Text1251("Карта")}));
    EXPECT_EQ(SelectorItems(), (QStringList{U("Мир"), U("Карта")}));
    // The new name goes to the end, so Мир keeps index 0 and stays selected.
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentIndex(), 0);
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), U("Мир"));
    // A new name has no map file until its first picture is added.
    EXPECT_FALSE(Exists(folder.File(Text1251("Карта.txt"))));
}

TEST_F(CatalogueInTheEditor, AddingToAnEmptySelectorSelectsNothingAndKeepsItsText) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    Start();
    // The selector is emptied by deleting its only name, because starting with an empty catalogue
    // would bring up the start-up prompt instead.
    Answer(U("Да"));
    Delete();
    ASSERT_EQ(ProgramEditor()->Controls().MapSelector->count(), 0);
    ProgramEditor()->Controls().MapSelector->setEditText(U("набрано"));
    Answer("OK", U("Река"));
    Add();
    EXPECT_EQ(SelectorItems(), QStringList{U("Река")});
    // By default QComboBox makes the first item put into an empty box current, which would also
    // overwrite the typed text. Adding must leave both alone.
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentIndex(), -1);
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), U("набрано"));
}

TEST_F(CatalogueInTheEditor, ACancelledOrEmptyPromptChangesNothing) {
    const std::string before = Text1251("Мир\r\n");
    WriteBytes(catalogue, before);
    Start();
    struct Case {
        const char* Name;
        QString Button, Text;
    };
    // The close box is the case with an empty caption. The blanks have to be real spaces: with
    // empty text Answer would accept the default and Карта would be added. All three cases run in
    // one editor, so each also starts from what the previous one left.
    for (const Case& c : {Case{"cancel", U("Отмена"), {}}, Case{"close box", {}, {}}, Case{"blanks", "OK", "   "}}) {
        auto prompt = Answer(c.Button, c.Text);
        Add();
        EXPECT_TRUE(prompt->Opened) << c.Name;
        EXPECT_EQ(ReadBytes(catalogue), before) << c.Name;
        EXPECT_EQ(SelectorItems(), QStringList{U("Мир")}) << c.Name;
        EXPECT_EQ(ProgramEditor()->MapCatalogue().Names().size(), 1u) << c.Name;
    }
}

// A duplicate name gives a second line and item; deleting removes the
// selected position only.
struct DuplicateCase {
    // An index in the selector once the duplicate is added: 0 and 2 are both Карта, 1 is Мир.
    int Selected;
    const char* Remaining;  // the catalogue file afterwards, UTF-8
};

class DuplicateNames : public CatalogueInTheEditor, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateNames, DeletingRemovesOnlyTheSelectedPosition) {
    WriteBytes(catalogue, Text1251("Карта\r\nМир\r\n"));
    Start();
    Answer("OK");
    Add();
    ASSERT_EQ(ReadBytes(catalogue), Text1251("Карта\r\nМир\r\nКарта\r\n"));
    ASSERT_EQ(SelectorItems(), (QStringList{U("Карта"), U("Мир"), U("Карта")}));

    // Adding doesn't move the selection, so the second Карта has to be selected explicitly.
    ProgramEditor()->Controls().MapSelector->setCurrentIndex(GetParam().Selected);
    auto question = Answer(U("Да"));
    Delete();
    ASSERT_TRUE(question->Opened);
    EXPECT_EQ(question->Title, "Test title");
    EXPECT_TRUE(question->Labels.contains(U("Вы хотите удалить \"Карта\"?"))) << question->Labels.join("|").toStdString();
    EXPECT_EQ(ReadBytes(catalogue), Text1251(GetParam().Remaining));
    // The expected file text also gives the expected names and items, so one constant checks all
    // three.
    const TextList lines = SplitLines(Text1251(GetParam().Remaining));
    EXPECT_EQ(ProgramEditor()->MapCatalogue().Names(), lines);
    ASSERT_EQ(ProgramEditor()->Controls().MapSelector->count(), int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(ProgramEditor()->Controls().MapSelector->itemText(int(i)), ToQString(lines[i]));
}

// Мир stands between the duplicates, so the remaining order shows which one went: removing 0
// leaves Мир, Карта and removing 2 leaves Карта, Мир. Deleting the first match by name would pass
// the first case and fail the second.
INSTANTIATE_TEST_SUITE_P(Positions, DuplicateNames,
                         ::testing::Values(DuplicateCase{0, "Мир\r\nКарта\r\n"}, DuplicateCase{2, "Карта\r\nМир\r\n"}));

TEST_F(CatalogueInTheEditor, DeletingGoesOnOnlyOnYes) {
    const std::string before = Text1251("Мир\r\nЕвропа\r\n");
    WriteBytes(catalogue, before);
    Start();
    // The empty string closes the box without pressing a button, which must count as a refusal.
    for (const QString& answer : {U("Нет"), QString()}) {
        ProgramEditor()->Controls().MapSelector->setCurrentIndex(1);
        auto question = Answer(answer);
        Delete();
        EXPECT_TRUE(question->Opened);
        EXPECT_TRUE(question->Labels.contains(U("Вы хотите удалить \"Европа\"?")));
        EXPECT_EQ(ReadBytes(catalogue), before);
        EXPECT_EQ(SelectorItems(), (QStringList{U("Мир"), U("Европа")}));
        EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentIndex(), 1);
    }
}

TEST_F(CatalogueInTheEditor, NothingSelectedDeletesNothingAndAsksNothing) {
    const std::string before = Text1251("Мир\r\n");
    WriteBytes(catalogue, before);
    Start();
    ProgramEditor()->Controls().MapSelector->setCurrentIndex(-1);
    // The text equals a listed name on purpose: deletion goes by the selected index, so a matching
    // text alone must not be enough.
    ProgramEditor()->Controls().MapSelector->setEditText(U("Мир"));
    // Should a box open anyway, this closes it and tells.
    bool asked = false;
    // Declared after the flag its callback refers to, so the watch is destroyed first.
    ModalWatch watch(
        [&](QWidget* modal) {
            asked = true;
            modal->close();
        },
        nullptr, 0);
    Delete();
    EXPECT_FALSE(asked);
    EXPECT_EQ(ReadBytes(catalogue), before);
    EXPECT_EQ(SelectorItems(), QStringList{U("Мир")});
}

// Deleting a name edits the catalogue and the selector only. The open map, its tiles, its file and
// its picture must all survive.
TEST_F(CatalogueInTheEditor, DeletingTheShownMapsNameLeavesTheMapShownAndItsFileOnDisk) {
    const std::string mapFile = folder.File(Text1251("Мир.txt"));
    const std::string picture = folder.File("img/a.bmp");
    // The folder has to exist first, since QImage::save doesn't create it.
    ForceFolders(folder.File("img"));
    QImage image(4, 3, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(ToUtf8(picture)), "BMP"));
    WriteBytes(mapFile, "a|5|6\r\n");
    WriteBytes(catalogue, Text1251("Мир\r\nЕвропа\r\n"));
    // Start opens the first name in the catalogue, so the map and picture files must be on disk by
    // now.
    Start();
    ASSERT_EQ(ProgramEditor()->Controls().PictureList->count(), 1);
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    const std::string openPath = ProgramEditor()->Map().Path();

    ProgramEditor()->Controls().MapSelector->setCurrentIndex(0);
    Answer(U("Да"));
    Delete();
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Европа\r\n"));
    EXPECT_EQ(SelectorItems(), QStringList{U("Европа")});
    // The selector keeps the deleted name as its text, with nothing selected.
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentIndex(), -1);
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), U("Мир"));
    EXPECT_EQ(ProgramEditor()->Map().Path(), openPath);
    EXPECT_EQ(ProgramEditor()->Map().Lines(), TextList{"a|5|6"});
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 1);
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(ReadBytes(mapFile), "a|5|6\r\n");
    EXPECT_TRUE(Exists(picture));

    // Typing the name and opening it shows the map again.
    ProgramEditor()->Controls().MapSelector->setEditText(U("Мир"));
    // Opening goes by the typed text, so it works for a name no longer listed. The counts stay at
    // 1 because the map is loaded anew, not added to what is shown.
    ProgramEditor()->Controls().OpenMap->click();
    EXPECT_EQ(ProgramEditor()->Map().Path(), openPath);
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 1);
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
}

TEST_F(CatalogueInTheEditor, DeletingTheOnlyNameLeavesAnEmptyFileAndThePromptReturnsAtTheNextStart) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    Start();
    Answer(U("Да"));
    Delete();
    ASSERT_TRUE(Exists(catalogue));
    EXPECT_EQ(ReadBytes(catalogue), "");
    EXPECT_TRUE(ProgramEditor()->MapCatalogue().Names().empty());
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->count(), 0);

    // The restart makes the editor read the file again. An existing but empty catalogue brings the
    // same prompt as a missing one, and cancelling it leaves the file empty.
    Stop();
    auto prompt = Answer(U("Отмена"));
    Start();
    EXPECT_TRUE(prompt->Opened);
    EXPECT_TRUE(prompt->Labels.contains(U("Введите название карты:")));
    EXPECT_EQ(ReadBytes(catalogue), "");
}

TEST_F(CatalogueInTheEditor, ACatalogueThatCouldNotBeReadIsNeverReplaced) {
    // Read only up to its zero byte: the part read must never replace it.
    const std::string bytes = Text1251("Мир\r\n") + std::string(1, '\0') + Text1251("Азия\r\n");
    WriteBytes(catalogue, bytes);
    std::vector<uint8_t> kinds;
    // The sink takes the place of message boxes, recording each kind and answering at once. The
    // name prompt doesn't go through it, so Add below still needs Answer while Delete does not.
    SetMessageBoxSink([&](const std::string&, const std::string&, uint8_t kind) {
        kinds.push_back(kind);
        return uint8_t(1);  // "Да" to the question
    });
    Start();
    ASSERT_TRUE(ProgramEditor()->MapCatalogue().Unreadable());
    EXPECT_EQ(SelectorItems(), QStringList{U("Мир")});
    // Start-up said so once; then each command says once that the catalogue
    // was not written.
    EXPECT_EQ(kinds.size(), 1u);
    kinds.clear();
    Answer("OK");
    Add();
    EXPECT_EQ(SelectorItems(), (QStringList{U("Мир"), U("Карта")}));
    EXPECT_EQ(kinds, std::vector<uint8_t>{1});
    ProgramEditor()->Controls().MapSelector->setCurrentIndex(0);
    Delete();
    SetMessageBoxSink({});
    EXPECT_EQ(SelectorItems(), QStringList{U("Карта")});
    // Add left the first 1. Delete then asks its question, kind 3, which the sink answers with
    // yes, and reports the unwritten catalogue with another 1.
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 3, 1}));
    // The names changed in the selector, but the file keeps every byte, including Азия behind the
    // zero byte.
    EXPECT_EQ(ReadBytes(catalogue), bytes);
}

TEST_F(CatalogueInTheEditor, APastedNameOfSeveralLinesAddsOneLine) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    Start();
    // The catalogue keeps one name per line, so a line break inside a name would turn into a
    // second entry. Only the part before the break, Европа, is kept, and Азия is dropped.
    Answer("OK", U("Европа\r\nАзия"));
    Add();
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Мир\r\nЕвропа\r\n"));
    EXPECT_EQ(SelectorItems(), (QStringList{U("Мир"), U("Европа")}));
}
