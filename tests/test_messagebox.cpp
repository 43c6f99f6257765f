// The library's message box: layout arithmetic from the measured text, the
// closing-up of button captions, results, keys, the one-box guard, icons.

#include "lib/messagebox.h"
#include "lib/builtinpictures.h"
#include "platform/boxtext.h"
#include "platform/imagecontrol.h"
#include "platform/soundplayer.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What a test wants to know of a box, copied out while it is open, since the widgets may be gone
// once the call that opened it returns.
struct BoxShape {
    QRect label;
    QSize client;
    QString title;
    std::vector<QRect> buttons;     // visible ones, in position order
    std::vector<QString> captions;  // of the visible buttons
};

// The entry at index 0 is the button for answer 1, and so on. A button that is not found stays in
// the list as null, so the later ones keep their places.
std::vector<QPushButton*> AllButtons(QWidget* box) {
    std::vector<QPushButton*> buttons;
    for (int i = 1; i <= 3; ++i) buttons.push_back(box->findChild<QPushButton*>(QString::fromLatin1(AnswerButtonName(uint8_t(i)))));
    return buttons;
}

// Hidden buttons are left out, so the sizes of both lists give the number of buttons a person
// sees. The box must be open: isVisible() is false for the children of a closed one.
BoxShape ShapeOf(QWidget* box) {
    BoxShape shape;
    shape.label = box->findChild<QLabel*>(QStringLiteral("Text"))->geometry();
    shape.client = box->size();
    shape.title = box->windowTitle();
    for (QPushButton* button : AllButtons(box))
        if (button && button->isVisible()) {
            shape.buttons.push_back(button->geometry());
            shape.captions.push_back(button->text());
        }
    return shape;
}

// Opens a box with call(), lets action look at it and close it, and gives the
// call's result.
uint8_t WithBox(const std::function<uint8_t()>& call, const std::function<void(QWidget*)>& action) {
    bool acted = false;
    // Registered before call(), because call() does not return until the box is closed. For the
    // same reason the action must close the box, or the test hangs.
    OnNextModal([&](QWidget* box) {
        acted = true;
        action(box);
    });
    const uint8_t result = call();
    EXPECT_TRUE(acted) << "no modal box appeared";
    // A box left open would spoil the tests after this one, as a further message box then answers
    // 3 without appearing.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    return result;
}

// Positions count from 1, as the results do, and refer to the buttons after their captions have
// closed up.
void Click(QWidget* box, int position) { AllButtons(box)[position - 1]->click(); }

// Words(3) gives "word0 word1 word2": short words with single blanks between them, so a line may
// break almost anywhere.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += "word";
        text += std::to_string(i);
    }
    return text;
}

// The name becomes part of the test's name, where gtest accepts no blanks or punctuation. An empty
// caption stands for a button not wanted.
struct LayoutCase {
    const char* name;
    std::string text;
    std::string b1, b2, b3;
    uint8_t kind;
    int visibleButtons;
};

class MessageBoxLayout : public ::testing::TestWithParam<LayoutCase> {};

// Every position follows from the measured label; nothing assumes a font.
TEST_P(MessageBoxLayout, FollowsTheMeasuredLabel) {
    const LayoutCase& c = GetParam();
    BoxShape shape;
    WithBox([&] { return ShowMessageBox("Caption", c.text, c.b1, c.b2, c.b3, c.kind); },
            [&](QWidget* box) {
                // Measured before the click, since the click closes the box.
                shape = ShapeOf(box);
                Click(box, 1);
            });
    // The icon takes 32 pixels from 8, and 8 more separate it from the text: 48. Kind 4 gives up
    // that room, while a kind with no icon of its own, such as 200, keeps it.
    EXPECT_EQ(shape.label.left(), c.kind == 4 ? 8 : 48);
    EXPECT_EQ(shape.label.top(), 8);
    // A label 100 wide at 48 would need 156, so the box stays at 256; one 400 wide gives 456.
    const int width = std::max(256, shape.label.left() + shape.label.width() + 8);
    EXPECT_EQ(shape.client.width(), width);
    // The buttons start 8 below the lower of the text and the icon place, which ends at 40. Text
    // of one short line therefore gives 48.
    const int top = std::max(shape.label.top() + shape.label.height(), 40) + 8;
    ASSERT_EQ(int(shape.buttons.size()), c.visibleButtons);
    // Buttons are 75 wide with 8 between them, centred as a group. In a box of 256 the middle is
    // 128, so one button stands at 91, two at 49 and 132, three at 7, 90 and 173.
    const std::vector<std::vector<int>> lefts = {
        {width / 2 - 37}, {width / 2 - 79, width / 2 + 4}, {width / 2 - 121, width / 2 - 38, width / 2 + 45}};
    for (int i = 0; i < c.visibleButtons; ++i) {
        EXPECT_EQ(shape.buttons[i], QRect(lefts[c.visibleButtons - 1][i], top, 75, 25)) << "button " << i + 1;
    }
    EXPECT_EQ(shape.client.height(), top + 25 + 8);
}

// The cases cover one to three buttons, text lower and higher than the icon place, kinds with and
// without an icon, and a word too wide to wrap.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxLayout,
    ::testing::Values(LayoutCase{"OneButton", "Short", "OK", "", "", 2, 1},
                      LayoutCase{"TwoButtons", "Short", "Yes", "No", "", 3, 2},
                      LayoutCase{"ThreeButtons", "Short", "A", "B", "C", 1, 3},
                      LayoutCase{"KindFour", "Short", "OK", "", "", 4, 1},
                      LayoutCase{"KindBeyondIcons", "Short", "OK", "", "", 200, 1},
                      LayoutCase{"ManyLines", "1\n2\n3\n4\n5\n6", "A", "B", "", 0, 2},
                      LayoutCase{"LongTextWraps", Words(200), "OK", "", "", 2, 1},
                      LayoutCase{"LongTextKindFour", Words(200), "OK", "", "", 4, 1},
                      LayoutCase{"WideWord", "/" + std::string(300, 'x') + " tail", "OK", "", "", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownLines, EveryKindOfLineBreakBecomesOneNewLine) {
    struct Case {
        QString text;
        QString shown;
    };
    // A CR directly followed by LF counts as one break, but LF followed by CR is two, so "\n\r"
    // gives an empty line between. Breaks at the start and end are kept.
    const std::vector<Case> cases = {
        {"a\rb", "a\nb"},          {"a\r\nb", "a\nb"},     {"a\nb", "a\nb"},
        {"a\r\rb", "a\n\nb"},      {"a\n\rb", "a\n\nb"},   {"a\r\n\r\nb", "a\n\nb"},
        {"\ra\r", "\na\n"},        {"a\r\n", "a\n"},       {"no break", "no break"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownLines(c.text), c.shown) << c.text.toStdString();
}

// The program's own messages break lines with a lone CR (the missing picture,
// a map held by another program); Windows files bring CR LF. Each starts a
// line, and the box is laid out for the lines, exactly as for LF.
TEST(MessageBox, CarriageReturnsStartNewLines) {
    // Returns the label's place together with its text, so a break can be checked both as laid out
    // and as shown.
    auto labelOf = [](const std::string& text) {
        QRect geometry;
        QString shown;
        WithBox([&] { return MessageOk("", text); }, [&](QWidget* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("Text"));
            geometry = label->geometry();
            shown = label->text();
            Click(box, 1);
        });
        return std::make_pair(geometry, shown);
    };
    const std::string first = Text1251("Нет файла изображения:");
    const std::string path = "/home/user/zemlevid/img/" + std::string(40, 'p') + ".bmp";
    const QRect oneLine = labelOf(first).first;
    const QRect twoLines = labelOf(first + "\n" + path).first;
    // Makes sure that a second line changes the height at all in this font; otherwise the
    // comparisons below would hold even if the CR were ignored.
    ASSERT_GT(twoLines.height(), oneLine.height());
    for (const std::string& breakText : {std::string("\r"), std::string("\r\n")}) {
        const auto [geometry, shown] = labelOf(first + breakText + path);
        EXPECT_EQ(geometry, twoLines) << (breakText == "\r" ? "CR" : "CR LF");
        EXPECT_EQ(shown, ToQString(first) + QLatin1Char('\n') + ToQString(path));
    }
}

TEST(MessageBox, ShortTextGivesTheNarrowestBox) {
    BoxShape shape;
    WithBox([] { return MessageOk("", "Short"); }, [&](QWidget* box) {
        shape = ShapeOf(box);
        Click(box, 1);
    });
    // The label starts at 48 and needs 8 after it, so a text under 200 pixels wide leaves the box
    // at its least width. The button then stands at 256 / 2 - 37 = 91.
    EXPECT_EQ(shape.client.width(), 256);
    ASSERT_EQ(shape.buttons.size(), 1u);
    EXPECT_EQ(shape.buttons[0].left(), 91);
    EXPECT_EQ(shape.captions[0], QStringLiteral("OK"));
    EXPECT_EQ(shape.title, QStringLiteral("Test title"));  // empty caption: the application title
}

TEST(MessageBox, KindFourKeepsButtonsBelowTheEmptyIconPlace) {
    BoxShape shape;
    WithBox([] { return ShowMessageBox("c", "One line", "OK", "", "", 4); }, [&](QWidget* box) {
        shape = ShapeOf(box);
        Click(box, 1);
    });
    // If a line in this font reached past the icon place, the text would decide where the buttons
    // go, and the check for 48 would not test the rule.
    ASSERT_LT(shape.label.bottom(), 40);  // one line is lower than the icon place
    EXPECT_EQ(shape.label.left(), 8);
    EXPECT_EQ(shape.buttons[0].top(), 48);
}

// Wrapping keeps the text within 600 pixels unless a single word is wider.
TEST(MessageBox, LongTextWrapsAtSixHundred) {
    struct Case {
        uint8_t kind;
        std::string text;
        bool oneWideWord;
    };
    // Three of the cases can wrap at any blank, with and without room for an icon; the last has no
    // blank at all.
    for (const Case& c : {Case{0, Words(300), false}, Case{3, Words(300), false}, Case{4, Words(300), false},
                          Case{2, "/very/long/path/" + std::string(200, 'n') + ".bmp", true}}) {
        BoxShape shape;
        WithBox([&] { return ShowMessageBox("c", c.text, "OK", "", "", c.kind); }, [&](QWidget* box) {
            shape = ShapeOf(box);
            Click(box, 1);
        });
        if (c.oneWideWord) {
            EXPECT_GT(shape.label.width(), 600);
            EXPECT_EQ(shape.client.width(), 48 + shape.label.width() + 8);
        } else {
            EXPECT_GT(shape.label.height(), 40) << "the text did not wrap";
            // The limit is the text's 600 plus the margins: 8 + 600 + 8 = 616 for kind 4, and 48 +
            // 600 + 8 = 656 where the icon has its place.
            EXPECT_LE(shape.client.width(), c.kind == 4 ? 616 : 656);
            // The lower bound shows that lines are filled up towards 600 and not broken much
            // earlier.
            EXPECT_GT(shape.client.width(), 500);
        }
    }
}

// Lines break only at blanks: a path wider than the wrap width, though made
// of short folder names, keeps a line of its own and widens the box, instead
// of breaking after a '/'.
TEST(MessageBox, AWideWordIsNeverBrokenInside) {
    // Each folder is numbered with the length of the path so far: /folder0, /folder8, /folder16
    // and so on. Names stay short while the whole grows past 200 characters, giving many places
    // where a break after '/' could be made by mistake.
    std::string path;
    while (path.size() < 200) path += "/folder" + std::to_string(path.size());
    path += "/picture.bmp";
    const auto shapeOf = [](const std::string& text) {
        BoxShape shape;
        WithBox([&] { return MessageOk("c", text); }, [&](QWidget* box) {
            shape = ShapeOf(box);
            Click(box, 1);
        });
        return shape;
    };
    // The height of one line is measured, so the counts below hold for whatever font the machine
    // has.
    const int lineHeight = shapeOf("x").label.height();
    struct Case {
        const char* Name;
        std::string Text;
        int Lines;
    };
    // In the last case the blanks on both sides of the path become breaks: "Picture", the path,
    // "is missing". The path shares a line with nothing.
    const Case cases[] = {
        {"the path alone", path, 1},
        {"after a line break", Text1251("Нет файла изображения:") + "\r" + path, 2},
        {"after words on the same line", "Picture " + path + " is missing", 3},
    };
    for (const Case& c : cases) {
        const BoxShape shape = shapeOf(c.Text);
        EXPECT_GT(shape.label.width(), 600) << c.Name;
        EXPECT_EQ(shape.label.height(), c.Lines * lineHeight) << c.Name;
        EXPECT_EQ(shape.client.width(), 48 + shape.label.width() + 8) << c.Name;
    }
}

// Given captions close up towards the first place; each button's result is
// its position after closing up.
TEST(MessageBox, CaptionsCloseUp) {
    struct Case {
        std::string b1, b2, b3;
        std::vector<QString> shown;
    };
    // With "A", "" and "C", the button C moves to the second place and answers 2, not 3. With no
    // caption at all one button remains, showing a single blank, so the box can still be closed.
    const std::vector<Case> cases = {
        {"", "", "", {" "}},
        {"", "B", "", {"B"}},
        {"", "", "C", {"C"}},
        {"A", "", "C", {"A", "C"}},
        {"", "B", "C", {"B", "C"}},
        {"A", "B", "", {"A", "B"}},
        {"A", "B", "C", {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        // A click ends the box, so every button to be tried needs a box of its own.
        for (int press = 1; press <= int(c.shown.size()); ++press) {
            BoxShape shape;
            const uint8_t result = WithBox([&] { return ShowMessageBox("c", "t", c.b1, c.b2, c.b3, 2); },
                                           [&](QWidget* box) {
                                               shape = ShapeOf(box);
                                               Click(box, press);
                                           });
            EXPECT_EQ(shape.captions, c.shown) << c.b1 << "|" << c.b2 << "|" << c.b3;
            EXPECT_EQ(result, press) << c.b1 << "|" << c.b2 << "|" << c.b3;
        }
    }
}

TEST(MessageBox, AskYesNoResults) {
    const auto yes = WithBox([] { return AskYesNo("c", "Delete?"); }, [](QWidget* box) {
        EXPECT_EQ(ShapeOf(box).captions, (std::vector<QString>{QStringLiteral("Да"), QStringLiteral("Нет")}));
        Click(box, 1);
    });
    const auto no = WithBox([] { return AskYesNo("c", "Delete?"); }, [](QWidget* box) { Click(box, 2); });
    // Closing the window answers 3, which is neither yes nor no. A caller that tests just for 2
    // would take a closed box for consent.
    const auto closed = WithBox([] { return AskYesNo("c", "Delete?"); }, [](QWidget* box) { box->close(); });
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 2);
    EXPECT_EQ(closed, 3);
}

TEST(MessageBox, SecondBoxWhileOneIsOpenGivesThreeAtOnce) {
    uint8_t inner = 0;
    QWidget* stillOpen = nullptr;
    QWidget* first = nullptr;
    const uint8_t outer = WithBox([] { return ShowMessageBox("c", "first", "A", "B", "", 0); }, [&](QWidget* box) {
        first = box;
        // Called from inside the first box's modal loop. It must return by itself: no action is
        // registered that would close a second box.
        inner = ShowMessageBox("c", "second", "X", "", "", 1);
        stillOpen = QApplication::activeModalWidget();
        Click(box, 2);
    });
    EXPECT_EQ(inner, 3);
    // The refused call must leave the first box as it was, still modal and still able to give its
    // own answer.
    EXPECT_EQ(stillOpen, first);
    EXPECT_EQ(outer, 2);
}

// Enter presses the first button wherever focus starts; Esc is no cancel key.
TEST(MessageBox, EnterPressesFirstButtonEscDoesNothing) {
    bool openAfterEscape = false;
    const uint8_t result = WithBox([] { return ShowMessageBox("c", "t", "A", "B", "C", 3); }, [&](QWidget* box) {
        // Keys go to the focused widget, and the box may have none yet; the box itself takes the
        // keys then.
        box->activateWindow();
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_Escape);
        // Read before Enter is sent, since Enter closes the box too. Esc would close an ordinary
        // QDialog, so staying open has to be the box's own doing.
        openAfterEscape = box->isVisible() && QApplication::activeModalWidget() == box;
        QTest::keyClick(focus, Qt::Key_Return);
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, 1);
}

TEST(MessageBox, IconsByKind) {
    const BuiltInPictures pictures;
    const std::vector<std::pair<uint8_t, QImage>> cases = {{0, pictures.ErrorIcon()}, {1, pictures.WarningIcon()},
                                                           {2, pictures.InformationIcon()}, {3, pictures.QuestionIcon()},
                                                           {4, QImage()},          {9, QImage()}};
    for (const auto& [kind, expected] : cases) {
        QImage shown;
        QRect place;
        bool transparent = false;
        WithBox([&] { return ShowMessageBox("c", "t", "OK", "", "", kind); }, [&](QWidget* box) {
            // The icon control is there for kinds 4 and 9 as well, in the same place and with an
            // empty picture, so the lookup needs no special case.
            auto* icon = box->findChild<ImageControl*>(QStringLiteral("Icon"));
            shown = icon->Picture();
            place = icon->geometry();
            transparent = icon->Transparent();
            Click(box, 1);
        });
        EXPECT_EQ(place, QRect(8, 8, 32, 32));
        EXPECT_TRUE(transparent);
        EXPECT_EQ(shown, expected) << "kind " << int(kind);
    }
}

TEST(MessageBox, MissingSoundThemeLeavesABoxAllTheSame) {
    QTemporaryDir empty;
    // The environment belongs to the whole process, so the changed value must not outlast this
    // test. Pointing the variable at an empty folder takes the system's sound themes out of the
    // search.
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", empty.path().toUtf8());
    const uint8_t result = WithBox([] { return ShowMessageBox("c", "t", "A", "B", "", 0); },
                                   [](QWidget* box) { Click(box, 2); });
    qputenv("XDG_DATA_DIRS", saved);
    EXPECT_EQ(result, 2);
}

TEST(PlainMessage, IsTheSystemBoxWithOneOkAndNoIcon) {
    QString title, text;
    // Starts as something other than the expected NoIcon, so the check cannot pass on a value the
    // box never supplied.
    QMessageBox::Icon icon = QMessageBox::Information;
    size_t buttons = 0;
    WithBox(
        [] {
            // PlainMessage gives no answer, so the lambda returns a 0 that merely fits what
            // WithBox expects. The empty caption is replaced by the application's title.
            PlainMessage("", Text1251("Пожалуйста, введите требуемые данные!"));
            return uint8_t(0);
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            box->buttons().front()->click();
        });
    EXPECT_EQ(title, QStringLiteral("Test title"));
    EXPECT_EQ(text, QStringLiteral("Пожалуйста, введите требуемые данные!"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1u);
}

TEST(NewForm, PicturesHaveTheirSizesAndWhiteGround) {
    const BuiltInPictures pictures;
    EXPECT_EQ(pictures.Portrait().size(), QSize(205, 256));
    for (const QImage* icon : {&pictures.InformationIcon(), &pictures.ErrorIcon(), &pictures.WarningIcon(), &pictures.QuestionIcon()}) {
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_EQ(icon->depth(), 32);
        // The bottom left corner belongs to the ground, which must be exactly white to be left out
        // when drawn transparently. The mask drops the alpha byte, so just the colour is compared.
        EXPECT_EQ(icon->pixel(0, 31) & RGB_MASK, 0xFFFFFFu);
        // The drawing itself is never the key colour, or it would show through.
        EXPECT_NE(icon->pixel(16, 16) & RGB_MASK, 0xFFFFFFu);
    }
}

// A machine without a sound device stays quiet: nothing on the terminal.
TEST(SoundPlayer, SilentWithoutComplaint) {
    const std::string path = "/usr/share/sounds/freedesktop/stereo/dialog-error.oga";
    // mkstemp writes the name it chose over the X's, so this has to be an array that can be
    // changed, not a literal.
    char name[] = "/tmp/stderrXXXXXX";
    const int capture = mkstemp(name);
    ASSERT_GE(capture, 0);
    // Text still waiting in the buffer belongs to earlier output; unflushed, it would end up in
    // the capture.
    std::fflush(stderr);
    const int saved = dup(2);
    // Redirecting the descriptor itself also catches what libraries write to it without going
    // through this program's stderr stream.
    dup2(capture, 2);
    {
        // The player lives in a block of its own so that its destruction, too, happens while the
        // output is captured.
        SoundPlayer player;
        // The result is not checked, as the sound file may or may not be installed; what matters
        // is that nothing is printed either way.
        player.Play(path);
        EXPECT_FALSE(player.Play("/no/such/sound.oga"));
    }
    std::fflush(stderr);
    // The terminal comes back before the check, so that a failure is reported there and not into
    // the captured file.
    dup2(saved, 2);
    close(saved);
    const std::string said = ReadBytes(name);
    close(capture);
    unlink(name);
    EXPECT_EQ(said, "");
}

}  // namespace
