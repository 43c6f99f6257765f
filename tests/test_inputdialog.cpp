// The multi-field input dialog and its prompts, driven as a user would.
#include "lib/inputdialog.h"
#include "lib/paths.h"
#include "platform/application.h"
#include "platform/folders.h"
#include "platform/maskededit.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <climits>
#include <memory>
#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Children of a dialog from top to bottom, then left to right.
template <class W>
std::vector<W*> InReadingOrder(QWidget* dialog) {
    // findChildren searches nested widgets too, but y() and x() are relative to the direct parent,
    // so the order holds for widgets that sit directly on the dialog.
    auto list = dialog->findChildren<W*>();
    std::vector<W*> widgets(list.begin(), list.end());
    std::sort(widgets.begin(), widgets.end(), [](W* a, W* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return widgets;
}

// The caption is copied before the ampersand that marks a shortcut key is removed, so the button
// itself keeps it. Gives null when no caption matches; Look tests for that, while the handlers
// that click a button rely on its being there.
QPushButton* FindButton(QWidget* dialog, const QString& caption) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (QString(button->text()).remove(QLatin1Char('&')) == caption) return button;
    return nullptr;
}

bool HasLabel(QWidget* dialog, const QString& text) {
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

// What a user saw in the dialog, taken just before acting on it.
struct Seen {
    QString Title;
    QSize Client;
    std::vector<QRect> Labels, Edits;
    std::vector<QString> LabelTexts, DisplayTexts;
    // Stays a null rectangle when the dialog has no such button, which is how the layout test
    // tells that "Обзор..." is absent.
    QRect Ok, Cancel, Browse;
    // Kept for comparing addresses only; by the time the test looks at them the dialog has closed.
    QWidget* Focus = nullptr;
    QWidget* FirstEdit = nullptr;
};

Seen Look(QWidget* dialog) {
    Seen seen;
    seen.Title = dialog->windowTitle();
    seen.Client = dialog->size();
    for (QLabel* label : InReadingOrder<QLabel>(dialog)) {
        seen.Labels.push_back(label->geometry());
        seen.LabelTexts.push_back(label->text());
    }
    for (QLineEdit* edit : InReadingOrder<QLineEdit>(dialog)) {
        seen.Edits.push_back(edit->geometry());
        // displayText is what the screen shows, so a password field gives its substitute
        // characters here and not the typed text.
        seen.DisplayTexts.push_back(edit->displayText());
    }
    if (QPushButton* b = FindButton(dialog, "OK")) seen.Ok = b->geometry();
    if (QPushButton* b = FindButton(dialog, U("Отмена"))) seen.Cancel = b->geometry();
    if (QPushButton* b = FindButton(dialog, U("Обзор..."))) seen.Browse = b->geometry();
    seen.Focus = dialog->focusWidget();
    // Needs at least one edit field, so Look suits input dialogs and not message boxes.
    seen.FirstEdit = InReadingOrder<QLineEdit>(dialog).front();
    return seen;
}

// Looks at the next dialog, once it opens, and presses one of its buttons.
std::shared_ptr<Seen> LookAndPress(const QString& caption) {
    // The handler runs later, inside the dialog call that the test makes next, so both sides share
    // ownership of the record. Its fields stay empty until then.
    auto seen = std::make_shared<Seen>();
    OnNextModal([seen, caption](QWidget* dialog) {
        *seen = Look(dialog);
        FindButton(dialog, caption)->click();
    });
    return seen;
}

// QTest types Latin keys only; other letters come as key events with text.
void TypeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        // The key code can be 0 because a line edit inserts the event's text, not its code.
        // sendEvent delivers at once and takes no ownership, so events on the stack are enough.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void TypeIntoFields(QWidget* dialog, const std::vector<QString>& texts) {
    auto edits = InReadingOrder<QLineEdit>(dialog);
    // There may be fewer texts than fields, and the rest keep their contents; more texts than
    // fields would index past the end.
    for (size_t i = 0; i < texts.size(); ++i) {
        edits[i]->clear();
        TypeText(edits[i], texts[i]);
    }
}

}  // namespace

// The placements follow from the measured label and edit sizes; the numbers
// for short prompts come out the same whatever the font.
struct LayoutCase {
    const char* Name;
    // Opens the dialog when called, not when the case is built, so the test can first register
    // what will answer it.
    std::function<std::string()> Open;
    int ClientWidth, OkLeft, CancelLeft;
    int BrowseLeft;  // 0: no extra button
};

// GoogleTest finds this overload by the argument's type and prints the name in failure messages
// instead of raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }

class InputDialogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InputDialogLayout, PlacesFieldsAndButtonsFromTheMeasuredPrompt) {
    const LayoutCase& c = GetParam();
    auto seen = std::make_shared<Seen>();
    OnNextModal([seen](QWidget* dialog) {
        *seen = Look(dialog);
        FindButton(dialog, U("Отмена"))->click();
    });
    // Blocks until the handler has cancelled the dialog, so seen is filled before the checks.
    EXPECT_EQ(c.Open(), "");

    ASSERT_EQ(seen->Labels.size(), 1u);
    ASSERT_EQ(seen->Edits.size(), 1u);
    const QRect label = seen->Labels[0];
    const QRect edit = seen->Edits[0];
    EXPECT_EQ(label.topLeft(), QPoint(8, 8));
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it,
    // and 8 is the gap.
    EXPECT_EQ(edit.topLeft(), QPoint(8, label.bottom() + 1 + 8));
    EXPECT_EQ(edit.width(), 200);
    EXPECT_EQ(seen->Client.width(), c.ClientWidth);
    EXPECT_EQ(seen->Ok, QRect(c.OkLeft, edit.bottom() + 1 + 8, 75, 25));
    EXPECT_EQ(seen->Cancel, QRect(c.CancelLeft, edit.bottom() + 1 + 8, 75, 25));
    EXPECT_EQ(seen->Client.height(), seen->Ok.bottom() + 1 + 8);
    if (c.BrowseLeft)
        EXPECT_EQ(seen->Browse, QRect(c.BrowseLeft, edit.top() - 4, 75, 25));
    else
        EXPECT_TRUE(seen->Browse.isNull());
    EXPECT_EQ(seen->Focus, seen->FirstEdit);
}

// A 200 pixel field with 8 on both sides gives 216, and the buttons start at 108 - 79 = 29 and 108
// + 4 = 112. With the extra button the width is 8 + 200 + 8 + 75 + 8 = 299, so they start at 149 -
// 79 = 70 and 149 + 4 = 153.
INSTANTIATE_TEST_SUITE_P(
    ShortPrompts, InputDialogLayout,
    ::testing::Values(
        LayoutCase{"InputValue", [] { return InputValue("", Text1251("Имя:"), Text1251("Карта")); }, 216, 29, 112, 0},
        LayoutCase{"InputFileName", [] { return InputFileName("", Text1251("Файл:")); }, 299, 70, 153, 216}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(InputDialog, APromptWiderThanTheMinimumWidensEveryFieldAndCentresTheButtons) {
    const std::string wide = Text1251("Введите, пожалуйста, полное название новой карты местности:");
    const std::string longText(60, 'x');
    std::string wrapping;
    for (int i = 0; i < 60; ++i) wrapping += Text1251("слово ");
    auto seen = std::make_shared<Seen>();
    OnNextModal([seen](QWidget* dialog) {
        *seen = Look(dialog);
        FindButton(dialog, U("Отмена"))->click();
    });
    TextLines result;
    InputDialog("", {Text1251("а"), wide, wrapping, Text1251("одна\rдве\r\nтри")}, {}, {}, {}, result);

    ASSERT_EQ(seen->Labels.size(), 4u);
    ASSERT_EQ(seen->Edits.size(), 4u);
    // The one-letter prompt is the yardstick for a single line, so the height checks do not depend
    // on the font.
    const int oneLine = seen->Labels[0].height();
    // The wrapping prompt breaks at 700 and takes several lines; the line
    // breaks of the last one start new lines.
    EXPECT_LE(seen->Labels[2].width(), 700);
    EXPECT_GE(seen->Labels[2].height(), 2 * oneLine);
    EXPECT_EQ(seen->Labels[3].height(), 3 * oneLine);
    // Starts from the minimum of 200; one prompt wider than that widens the fields of the other
    // prompts too.
    int widest = 200;
    for (const QRect& label : seen->Labels) widest = std::max(widest, label.width());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen->Edits[i].width(), widest) << i;
        EXPECT_EQ(seen->Edits[i].top(), seen->Labels[i].bottom() + 1 + 8) << i;
        if (i > 0) EXPECT_EQ(seen->Labels[i].top(), seen->Edits[i - 1].bottom() + 1 + 8) << i;
    }
    const int client = widest + 16;
    EXPECT_EQ(seen->Client.width(), client);
    // The pair is centred with 8 pixels between: each button is 75 wide and stands 4 from the
    // middle.
    EXPECT_EQ(seen->Ok.left(), client / 2 - 75 - 4);
    EXPECT_EQ(seen->Cancel.left(), client / 2 + 4);
    EXPECT_EQ(seen->Ok.top(), seen->Edits[3].bottom() + 1 + 8);
}

TEST(InputDialog, CaptionsAndPromptsFallBackToTheApplicationTitle) {
    auto value = LookAndPress(U("Отмена"));
    InputValue("", Text1251("Имя:"), "");
    EXPECT_EQ(value->Title, U("Test title"));

    auto given = LookAndPress(U("Отмена"));
    InputValue(Text1251("Своё"), Text1251("Имя:"), "");
    EXPECT_EQ(given->Title, U("Своё"));

    auto file = LookAndPress(U("Отмена"));
    // Both the caption and the prompt are empty, so both fall back: the title becomes the
    // application title with a suffix, and the prompt a full sentence.
    InputFileName("", "");
    EXPECT_EQ(file->Title, U("Test title: Выбор файла"));
    ASSERT_EQ(file->LabelTexts.size(), 1u);
    EXPECT_EQ(file->LabelTexts[0], U("Введите полное имя файла:"));
}

// How the dialog ends and what comes back.
struct OutcomeCase {
    const char* Name;
    std::string Default;                       // 1251
    std::function<void(QWidget*)> Act;         // ends the dialog
    bool ExpectResult;
    std::string Expected;                      // 1251
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.Name; }

class InputDialogOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(InputDialogOutcome, ReturnsTheTrimmedTextOnlyWhenConfirmed) {
    const OutcomeCase& c = GetParam();
    OnNextModal(c.Act);
    // Starts with a line in it, so a cancelled dialog has to clear the list and a confirmed one
    // has to replace it.
    TextLines result = {"left over"};
    InputDialog("", {Text1251("Имя:")}, {c.Default}, {}, {}, result);
    if (c.ExpectResult) {
        EXPECT_EQ(result, TextLines{c.Expected});
    } else {
        EXPECT_TRUE(result.empty());
    }

    // A handler serves one dialog, so it is registered again to run the same case through
    // InputValue, where a cancel and an empty confirmed text both come back as an empty string.
    OnNextModal(c.Act);
    EXPECT_EQ(InputValue("", Text1251("Имя:"), c.Default), c.ExpectResult ? c.Expected : "");
}

// Trimming takes spaces from the ends and stops at anything else: of the trailing blank, tab and
// blank only the last blank goes, so the result still ends in a blank and a tab.
INSTANTIATE_TEST_SUITE_P(
    Endings, InputDialogOutcome,
    ::testing::Values(
        OutcomeCase{"OkKeepsTheDefault", Text1251("Карта"), [](QWidget* d) { FindButton(d, "OK")->click(); }, true,
                    Text1251("Карта")},
        OutcomeCase{"BlanksAroundAreTrimmed", Text1251("  Новая карта \t "),
                    [](QWidget* d) { FindButton(d, "OK")->click(); }, true, Text1251("Новая карта \t")},
        OutcomeCase{"OnlyBlanksConfirmEmpty", "   ", [](QWidget* d) { FindButton(d, "OK")->click(); }, true, ""},
        OutcomeCase{"TypedTextReplacesTheSelectedDefault", Text1251("Карта"),
                    [](QWidget* d) {
                        // The default text is selected when the field gets the focus, so the first
                        // typed letter replaces it.
                        TypeText(d->focusWidget(), U("Река"));
                        FindButton(d, "OK")->click();
                    },
                    true, Text1251("Река")},
        OutcomeCase{"EnterPressesOk", Text1251("Карта"),
                    [](QWidget* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); }, true, Text1251("Карта")},
        OutcomeCase{"CancelGivesNothing", Text1251("Карта"),
                    [](QWidget* d) { FindButton(d, U("Отмена"))->click(); }, false, ""},
        OutcomeCase{"CloseBoxGivesNothing", Text1251("Карта"), [](QWidget* d) { d->close(); }, false, ""},
        OutcomeCase{"EscDoesNotClose", Text1251("Карта"),
                    [](QWidget* d) {
                        // Esc goes to the field and then to the dialog itself, since either could
                        // react to it.
                        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
                        QTest::keyClick(d, Qt::Key_Escape);
                        // Still open: the test would hang otherwise; confirm it.
                        if (QApplication::activeModalWidget() == d) FindButton(d, "OK")->click();
                    },
                    true, Text1251("Карта")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(InputDialog, OkOnEmptyFieldsAsksForDataAndKeepsTheDialogOpen) {
    auto message = std::make_shared<QString>();
    auto messageTitle = std::make_shared<QString>();
    auto keptOpen = std::make_shared<bool>(false);
    auto promptsKept = std::make_shared<bool>(false);
    OnNextModal([=](QWidget* dialog) {
        // Registered before "OK" is clicked, because the click does not return until the message
        // box has been answered.
        OnNextModal([=](QWidget* box) {
            *messageTitle = box->windowTitle();
            if (HasLabel(box, U("Пожалуйста, введите требуемые данные!"))) *message = U("shown");
            FindButton(box, "OK")->click();
        }, dialog);
        // With both fields empty the message comes up; below, one filled field is enough, and the
        // empty one comes back as an empty string.
        TypeIntoFields(dialog, {"", ""});
        FindButton(dialog, "OK")->click();  // returns once the message is closed
        *keptOpen = QApplication::activeModalWidget() == dialog && dialog->isVisible();
        *promptsKept = HasLabel(dialog, U("Первое:")) && HasLabel(dialog, U("Второе:"));
        TypeIntoFields(dialog, {"", U("  второе  ")});
        FindButton(dialog, "OK")->click();
    });
    TextLines result;
    InputDialog("", {Text1251("Первое:"), Text1251("Второе:")}, {Text1251("a"), Text1251("b")}, {}, {}, result);
    EXPECT_EQ(*message, U("shown"));
    EXPECT_EQ(*messageTitle, U("Test title"));
    EXPECT_TRUE(*keptOpen);
    EXPECT_TRUE(*promptsKept);
    EXPECT_EQ(result, (TextLines{"", Text1251("второе")}));
}

TEST(InputDialog, FieldCountFollowsTheLongestOfPromptsDefaultsAndMasks) {
    struct Case {
        TextLines Prompts, Defaults, Masks;
        std::vector<char> Passwords;
        size_t Fields;
    };
    // The count is the longest of the three lists and at least 1: one prompt with three empty
    // masks gives 3 fields, and three password characters alone still give 1.
    const std::vector<Case> cases = {
        {{}, {}, {}, {}, 1},
        {{}, {}, {}, {'*', '*', '*'}, 1},  // password characters do not count
        {{"a"}, {"1", "2"}, {}, {}, 2},
        {{"a"}, {}, {"", "", ""}, {}, 3},
    };
    for (const Case& c : cases) {
        auto seen = std::make_shared<Seen>();
        OnNextModal([seen](QWidget* dialog) {
            *seen = Look(dialog);
            // Some text is needed, or "OK" would answer with the message box and leave the dialog
            // open.
            TypeIntoFields(dialog, {"x"});
            FindButton(dialog, "OK")->click();
        });
        TextLines result;
        InputDialog("", c.Prompts, c.Defaults, c.Masks, c.Passwords, result);
        EXPECT_EQ(seen->Edits.size(), c.Fields);
        EXPECT_EQ(seen->Labels.size(), c.Fields);
        EXPECT_EQ(result.size(), c.Fields);
        if (c.Prompts.empty()) EXPECT_EQ(seen->LabelTexts.at(0), "");
    }
}

TEST(InputDialog, PasswordCharactersShowTheGivenCharacterAndOnlyForTheirFields) {
    auto seen = std::make_shared<Seen>();
    OnNextModal([seen](QWidget* dialog) {
        *seen = Look(dialog);
        FindButton(dialog, "OK")->click();
    });
    TextLines result;
    // '\xC6' is the Cyrillic capital Zhe in 1251.
    InputDialog("", {"a", "b", "c"}, {"abc", "def", "ghi"}, {}, {'#', '\xC6'}, result);
    // Two password characters for three fields: the third has none and shows its text. The result
    // holds the real text of the hidden fields.
    ASSERT_EQ(seen->DisplayTexts.size(), 3u);
    EXPECT_EQ(seen->DisplayTexts[0], U("###"));
    EXPECT_EQ(seen->DisplayTexts[1], U("ЖЖЖ"));
    EXPECT_EQ(seen->DisplayTexts[2], U("ghi"));
    EXPECT_EQ(result, (TextLines{"abc", "def", "ghi"}));
}

TEST(InputDialog, TheMaskAppliesToTheDefaultText) {
    OnNextModal([](QWidget* dialog) { FindButton(dialog, "OK")->click(); });
    // The mask fills its digit places from the default in turn and keeps the hyphen in the
    // returned text, so 1234 comes back as 12-34.
    EXPECT_EQ(InputValue("", "Date:", "1234", "00-00", '\0'), "12-34");
}

TEST(InputDialog, ExtraButtonsStandBesideTheFirstFieldsAndGetThemselvesAsSender) {
    auto seen = std::make_shared<Seen>();
    auto buttons = std::make_shared<std::vector<QRect>>();
    auto tabStops = std::make_shared<std::vector<QString>>();
    QPushButton* sender = nullptr;
    QPushButton* clicked = nullptr;
    OnNextModal([&, seen, buttons, tabStops](QWidget* dialog) {
        *seen = Look(dialog);
        for (QPushButton* b : InReadingOrder<QPushButton>(dialog))
            if (b->text() == U("Ещё")) buttons->push_back(b->geometry()), clicked = b;
        // Tab runs through the fields, the extra button, "OK" and "Отмена".
        QWidget* at = dialog->focusWidget();
        // The stop is noted before Tab is sent, so five rounds cover the starting field and the
        // four stops after it.
        for (int i = 0; i < 5; ++i) {
            auto* asButton = qobject_cast<QPushButton*>(at);
            // A focus that is no button is taken as a field, numbered by whether it stands in the
            // first row.
            tabStops->push_back(asButton ? asButton->text() : QString("edit%1").arg(at->y() == seen->Edits[0].y() ? 1 : 2));
            QTest::keyClick(at, Qt::Key_Tab);
            at = dialog->focusWidget();
        }
        clicked->click();
        FindButton(dialog, U("Отмена"))->click();
    });
    TextLines result;
    // Two captions but one handler: the caption without a handler gets no button, as the tab stops
    // below show.
    InputDialog("", {Text1251("Первое:"), Text1251("Второе:")}, {}, {}, {}, {Text1251("Ещё"), Text1251("Лишнее")},
                {[&](QPushButton* b) { sender = b; }}, result);
    ASSERT_EQ(buttons->size(), 1u);
    const QRect edit = seen->Edits[0];
    EXPECT_EQ((*buttons)[0], QRect(edit.right() + 1 + 8, edit.top() - 4, 75, 25));
    EXPECT_EQ(sender, clicked);
    EXPECT_EQ(*tabStops, (std::vector<QString>{"edit1", "edit2", U("Ещё"), "OK", U("Отмена")}));
    // With a 200 pixel field the extra button spans columns 216 to 290, so the client is 291 - 8 +
    // 16 = 299 wide, which leaves a margin of 8 behind the button.
    const int client = std::max(200, (*buttons)[0].right() + 1 - 8) + 16;
    EXPECT_EQ(seen->Client.width(), client);
}

TEST(InputDialog, ASecondDialogWhileOneIsOpenReturnsAtOnce) {
    // The starting value shows that the refused call leaves the list alone, whereas a cancelled
    // dialog would clear it.
    auto nested = std::make_shared<TextLines>(TextLines{"untouched"});
    auto nestedValue = std::make_shared<std::string>("not called");
    auto nestedFile = std::make_shared<std::string>("not called");
    OnNextModal([=](QWidget* dialog) {
        InputDialog("", {"b"}, {"b"}, {}, {}, *nested);
        *nestedValue = InputValue("", "b", "b");
        *nestedFile = InputFileName("", "", "b");
        FindButton(dialog, "OK")->click();
    });
    EXPECT_EQ(InputValue("", "a", "a"), "a");
    EXPECT_EQ(*nested, TextLines{"untouched"});
    EXPECT_EQ(*nestedValue, "");
    EXPECT_EQ(*nestedFile, "");

    // The guard is released afterwards.
    OnNextModal([](QWidget* dialog) { FindButton(dialog, "OK")->click(); });
    EXPECT_EQ(InputValue("", "a", "again"), "again");
}

namespace {

// Answers the open-file dialog that opens next over dialog: picks file, or
// cancels; start, where given, gets the folder the dialog opened in.
void AnswerFileDialogOver(QWidget* dialog, bool pick, const std::string& file, QString* start = nullptr) {
    OnNextModal([pick, file, start](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        if (start) *start = fileDialog->directory().absolutePath();
        if (pick) {
            fileDialog->selectFile(ToQString(file));
            // QFileDialog makes accept() protected, so the call goes through the base class, where
            // it is public; being virtual, it still runs the file dialog's own version.
            static_cast<QDialog*>(fileDialog)->accept();
        } else {
            fileDialog->reject();
        }
    }, dialog);
}

}  // namespace

TEST(InputDialog, BrowsePutsTheChosenFileIntoTheFirstField) {
    TempProgramFolder folder;
    const std::string file = folder.File(Text1251("река.bmp"));
    WriteBytes(file, "BM");
    struct Case {
        const char* Name;
        bool Pick;
        std::string Expected;
    };
    for (const Case& c : {Case{"picked", true, file}, Case{"cancelled", false, Text1251("старое")}}) {
        OnNextModal([&](QWidget* dialog) {
            // Has to be set up before the click, which returns only after the file dialog has been
            // answered.
            AnswerFileDialogOver(dialog, c.Pick, file);
            FindButton(dialog, U("Обзор..."))->click();
            FindButton(dialog, "OK")->click();
        });
        EXPECT_EQ(InputFileName("", "", Text1251("старое")), c.Expected) << c.Name;
    }
}

TEST(InputDialog, BrowseWritesTheFirstFieldFromAnyRow) {
    TempProgramFolder folder;
    const std::string file = folder.File("a.bmp");
    WriteBytes(file, "BM");
    OnNextModal([&](QWidget* dialog) {
        AnswerFileDialogOver(dialog, true, file);
        // In reading order the two row buttons come before the bottom ones, so index 1 is the
        // second row's.
        InReadingOrder<QPushButton>(dialog)[1]->click();  // the button of the second row
        FindButton(dialog, "OK")->click();
    });
    TextLines result;
    // The second row's button runs BrowseFileName, yet the file lands in the first field and the
    // second keeps its "2".
    InputDialog("", {"a", "b"}, {"1", "2"}, {}, {}, {"x", "y"}, {[](QPushButton*) {}, BrowseFileName}, result);
    EXPECT_EQ(result, (TextLines{file, "2"}));
}

// The open-file dialog starts in the program folder, then in the folder of
// the file last chosen in it: never where a file look-up left the current
// directory (the message box's sound look-up moves it).
TEST(InputDialog, BrowseStartsInTheLastChosenFolderNotTheCurrentOne) {
    TempProgramFolder folder;
    ForceFolders(folder.File("pictures"));
    const std::string file = folder.File("pictures/a.bmp");
    WriteBytes(file, "BM");
    ForceFolders(folder.File("elsewhere"));
    struct Case {
        const char* Name;
        bool Pick;
        std::string StartFolder;
    };
    // Order matters, as the later cases start from the folder left behind by the one before: the
    // choice in the first is remembered, and cancelling in the second does not change it.
    const std::vector<Case> cases = {
        {"first", true, folder.Path()},
        {"after a choice", false, folder.File("pictures")},
        {"after a cancel", false, folder.File("pictures")},
    };
    for (const Case& c : cases) {
        // Set anew for each case so that the current folder is a wrong answer throughout.
        ASSERT_TRUE(SetCurrentFolder(folder.File("elsewhere")));
        QString start;
        OnNextModal([&](QWidget* dialog) {
            AnswerFileDialogOver(dialog, c.Pick, file, &start);
            FindButton(dialog, U("Обзор..."))->click();
            FindButton(dialog, U("Отмена"))->click();
        });
        InputFileName("", "");
        EXPECT_EQ(FromQString(start), c.StartFolder) << c.Name;
    }
}

TEST(TrimSpaces, RemovesOnlyBlanksAtTheEnds) {
    struct Case {
        std::string In, Out;
    };
    // The space is the one blank that counts: a tab at either end stops the trimming, and the byte
    // C0 is kept although it is negative where char is signed.
    for (const Case& c : std::vector<Case>{{"  inner text  ", "inner text"},
                                           {"\tx \t", "\tx \t"},
                                           {"     ", ""},
                                           {"", ""},
                                           {" \xC0 ", "\xC0"},
                                           {"a", "a"}})
        EXPECT_EQ(TrimSpaces(c.In), c.Out) << '"' << c.In << '"';
}

TEST(MaxOfMinOf, KeepTheLargestAndSmallest) {
    struct Case {
        std::vector<long long> Values;
        long long Max, Min;
    };
    // The pair of equal negatives catches a search that starts from 0, and the extreme values
    // catch a comparison by subtraction, which would overflow.
    for (const Case& c : std::vector<Case>{{{5}, 5, 5},
                                           {{3, -7, 12, 0}, 12, -7},
                                           {{-1, -1}, -1, -1},
                                           {{LLONG_MIN, LLONG_MAX}, LLONG_MAX, LLONG_MIN}}) {
        EXPECT_EQ(MaxOf(c.Values), c.Max);
        EXPECT_EQ(MinOf(c.Values), c.Min);
    }
}

// A field never holds a line break: a pasted or set text keeps its first line
// and what stood after the insertion point stays.
TEST(MaskedEdit, KeepsOnlyTheFirstLineOfWhatIsInserted) {
    struct Case {
        const char* Name;
        QString Before;
        int Cursor;
        QString Inserted;
        bool ByPaste;
        QString After;
    };
    const std::vector<Case> cases = {
        {"set", "", 0, "Река\r\nлишнее", false, "Река"},
        {"set starting with a break", "", 0, "\nлишнее", false, ""},
        {"typed in the middle", "XYZ", 2, "a\rb", false, "XYaZ"},
        {"pasted in the middle", "XYZ", 2, "a\r\nb\r\nc", true, "XYaZ"},
        {"tabs stay", "", 0, "a\tb", true, "a\tb"},
    };
    for (const Case& c : cases) {
        MaskedEdit edit;
        edit.setText(c.Before);
        // With the cursor at 2 in "XYZ" the first line "a" goes between Y and Z; the rest of the
        // inserted text is dropped, giving "XYaZ".
        edit.setCursorPosition(c.Cursor);
        if (c.ByPaste) {
            // paste() reads the clipboard, which makes this a separate way in from setText and
            // insert.
            QApplication::clipboard()->setText(c.Inserted);
            edit.paste();
        } else if (c.Before.isEmpty()) {
            edit.setText(c.Inserted);
        } else {
            edit.insert(c.Inserted);
        }
        EXPECT_EQ(edit.text(), c.After) << c.Name;
    }
}
