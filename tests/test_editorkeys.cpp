// The editor's keys on the real windows, as a person types them: undo and
// redo in both windows, Ctrl+S, F5, Delete in the picture list, and a text
// field that keeps its own keys. And the buttons' tooltips.
#include "mapworld.h"

#include "windows/cutter/Unit3.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

class EditorKeys : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 10, 10);
        world.Picture("b.bmp", 10, 10);
        world.Map("m", {"a|10|20", "b|30|40"});
        world.Start({"m"});
        ASSERT_TRUE(ShowMapWindow(400, 300));
    }
    static void Activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static void Keys(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(to, key, modifiers);
    }
    static QPoint A() { return Form2->SavedPosition(Form2->Tiles.at(0)); }
    std::string File() const { return ReadBytes(world.MapPath("m")); }

    MapWorld world;
};

TEST_F(EditorKeys, UndoRedoSaveDeleteAndReloadByKeys) {
    Activate(Form2);
    Form2->ListBox1->setCurrentRow(0);
    QTest::mouseClick(Form2->StepButtons[9], Qt::LeftButton);  // right 10
    QTest::mouseClick(Form2->StepButtons[9], Qt::LeftButton);
    ASSERT_EQ(A(), QPoint(30, 20));
    QWidget* focus = Form2->focusWidget() ? Form2->focusWidget() : Form2;

    Keys(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(10, 20)) << "two presses of one button are one step";
    Keys(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(A(), QPoint(30, 20));
    Keys(focus, Qt::Key_Z, Qt::ControlModifier);
    Keys(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(30, 20));
    EXPECT_TRUE(Form2->Button19->font().underline());

    Keys(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|30|20\r\nb|30|40\r\n");
    EXPECT_FALSE(Form2->Button19->font().underline());

    // Delete in the picture list asks, as the button does.
    Form2->ListBox1->setFocus();
    Form2->ListBox1->setCurrentRow(1);
    std::string asked;
    OnNextModal([&](QWidget* box) {
        asked = FromQString(box->findChild<QLabel*>(QStringLiteral("Text"))->text());
        box->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    Keys(Form2->ListBox1, Qt::Key_Delete);
    EXPECT_EQ(asked, "b|30|40");
    EXPECT_EQ(File(), "a|30|20\r\n");

    // The map view takes the same keys.
    Activate(Form1);
    Keys(Form1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|30|20\r\nb|30|40\r\n");
    ASSERT_EQ(Form2->ListBox1->count(), 2);
    // F5 loads the selected picture again: a new file on disk shows.
    Form2->ListBox1->setCurrentRow(0);
    world.Picture("a.bmp", 15, 12);
    Keys(Form1, Qt::Key_F5);
    EXPECT_EQ(Form2->Tiles.at(0)->Width(), 15);
    Form2->ListBox1->setCurrentRow(1);
    Keys(Form1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(10, 20));
    // The picture whose move was taken back is selected: Ctrl+S stores it.
    Keys(Form1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|10|20\r\nb|30|40\r\n");
}

// While the map selector's text has the keyboard, Ctrl+Z and Delete are
// text keys: the map and its history stay.
TEST_F(EditorKeys, ATextFieldKeepsItsKeys) {
    Activate(Form2);
    Form2->ListBox1->setCurrentRow(0);
    Form2->StepButtons[9]->click();
    QLineEdit* field = Form2->ComboBox1->lineEdit();
    field->setFocus();
    field->setText(QStringLiteral("m"));
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("xyz"));
    ASSERT_EQ(field->text(), QStringLiteral("mxyz"));
    bool boxShown = false;
    ModalWatch watch([&](QWidget* box) {
        boxShown = true;
        box->close();
    });
    Keys(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->text(), QStringLiteral("mxyz")) << "the text's own undo";
    EXPECT_EQ(A(), QPoint(20, 20));
    EXPECT_TRUE(Form2->History.CanUndo());
    const QString before = field->text();
    field->home(false);
    Keys(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), before.mid(1));
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(Form2->ListBox1->count(), 2);
}

// Ctrl+S stores every moved picture; the button only the selected one, and
// its mark stays while another move is still unsaved.
TEST_F(EditorKeys, CtrlSSavesEveryMoveTheButtonTheSelectedOne) {
    Activate(Form2);
    for (int row : {0, 1}) {
        Form2->ListBox1->setCurrentRow(row);
        Form2->StepButtons[9]->click();  // right 10
    }
    Form2->ListBox1->setCurrentRow(0);
    Form2->Button19->click();
    EXPECT_EQ(File(), "a|20|20\r\nb|30|40\r\n");
    EXPECT_TRUE(Form2->Button19->font().underline()) << "b's move is still unsaved";

    Form2->ListBox1->setCurrentRow(0);
    Form2->StepButtons[12]->click();  // down 1
    Activate(Form1);
    Keys(Form1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|20|21\r\nb|40|40\r\n");
    EXPECT_FALSE(Form2->Button19->font().underline());
}

// A hint shows on either window, whichever of the two is the active one.
TEST_F(EditorKeys, TooltipsShowOnTheWindowThatIsNotActive) {
    Form2->CheckBox1->click();  // the pictures' names on mouse-over
    struct Case {
        const char* Name;
        QWidget* Active;
        QWidget* Hovered;
        QPoint At;
        QString Text;
    };
    const Case cases[] = {
        {"editor_button_map_view_active", Form1, Form2->Button19, Form2->Button19->rect().center(),
         Form2->Button19->toolTip()},
        {"map_picture_editor_active", Form2, Form1->viewport(), QPoint(15, 25), QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        Activate(c.Active);
        QTest::mouseMove(c.Hovered, c.At - QPoint(1, 1));
        QTest::mouseMove(c.Hovered, c.At);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
        EXPECT_EQ(QToolTip::text(), c.Text);
    }
    QToolTip::hideText();
}

TEST(ButtonTooltips, EveryButtonOfTheEditorAndTheCutterSaysWhatItDoes) {
    MapWorld world;
    world.Map("m", {});
    world.Start({"m"});
    TForm3 cutter;
    for (QWidget* window : std::initializer_list<QWidget*>{Form2, &cutter})
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
    // The step buttons say what the mode moves; the cutter's right-hand
    // column moves the bottom edge.
    Form2->RadioGroup1->SetItemIndex(0);
    EXPECT_EQ(Form2->StepButtons[9]->toolTip(), QStringLiteral("Сдвинуть выбранную картинку вправо на 10 точек"));
    Form2->RadioGroup1->SetItemIndex(1);
    EXPECT_EQ(Form2->StepButtons[3]->toolTip(), QStringLiteral("Сдвинуть всю карту (все картинки) вверх на 1 точку"));
    EXPECT_EQ(cutter.EdgeButtons[15]->toolTip(), QStringLiteral("Нижний край: на 10 точек ниже"));
    EXPECT_EQ(cutter.EdgeButtons[8]->toolTip(), QStringLiteral("Правый край: на 10 точек левее"));
}

}  // namespace
