// The editor's keys on the real windows, as a person types them: undo and
// redo in both windows, Ctrl+S, F5, Delete in the picture list, and a text
// field that keeps its own keys. And the buttons' tooltips.
#include "mapworld.h"

#include "windows/cutter/picturecutter.h"
#include "platform/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolTip>
#include <array>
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
    static QPoint A() { return ProgramEditor()->Map().Position(0); }
    std::string File() const { return ReadBytes(world.MapPath("m")); }

    MapWorld world;
};

TEST_F(EditorKeys, UndoRedoSaveDeleteAndReloadByKeys) {
    Activate(ProgramEditor());
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    QTest::mouseClick(ProgramEditor()->Controls().StepButtons[9], Qt::LeftButton);  // right 10
    QTest::mouseClick(ProgramEditor()->Controls().StepButtons[9], Qt::LeftButton);
    ASSERT_EQ(A(), QPoint(30, 20));
    QWidget* focus = ProgramEditor()->focusWidget() ? ProgramEditor()->focusWidget() : ProgramEditor();

    Keys(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(10, 20)) << "two presses of one button are one step";
    Keys(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(A(), QPoint(30, 20));
    Keys(focus, Qt::Key_Z, Qt::ControlModifier);
    Keys(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(30, 20));
    EXPECT_TRUE(ProgramEditor()->Controls().SaveCoordinates->font().underline());

    Keys(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|30|20\r\nb|30|40\r\n");
    EXPECT_FALSE(ProgramEditor()->Controls().SaveCoordinates->font().underline());

    // Delete in the picture list asks, as the button does.
    ProgramEditor()->Controls().PictureList->setFocus();
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    std::string asked;
    OnNextModal([&](QWidget* box) {
        asked = FromQString(box->findChild<QLabel*>(QStringLiteral("Text"))->text());
        box->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))->click();
    });
    Keys(ProgramEditor()->Controls().PictureList, Qt::Key_Delete);
    EXPECT_EQ(asked, "b|30|40");
    EXPECT_EQ(File(), "a|30|20\r\n");

    // The map view takes the same keys.
    Activate(ProgramView());
    Keys(ProgramView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|30|20\r\nb|30|40\r\n");
    ASSERT_EQ(ProgramEditor()->Controls().PictureList->count(), 2);
    // F5 loads the selected picture again: a new file on disk shows.
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    world.Picture("a.bmp", 15, 12);
    Keys(ProgramView(), Qt::Key_F5);
    EXPECT_EQ(ProgramEditor()->Tiles().at(0)->Width(), 15);
    ProgramEditor()->Controls().PictureList->setCurrentRow(1);
    Keys(ProgramView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(A(), QPoint(10, 20));
    // The picture whose move was taken back is selected: Ctrl+S stores it.
    Keys(ProgramView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|10|20\r\nb|30|40\r\n");
}

// While the map selector's text has the keyboard, Ctrl+Z and Delete are
// text keys: the map and its history stay.
TEST_F(EditorKeys, ATextFieldKeepsItsKeys) {
    Activate(ProgramEditor());
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().StepButtons[9]->click();
    QLineEdit* field = ProgramEditor()->Controls().MapSelector->lineEdit();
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
    EXPECT_TRUE(ProgramEditor()->History().CanUndo());
    const QString before = field->text();
    field->home(false);
    Keys(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), before.mid(1));
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 2);
}

// Ctrl+S stores every moved picture; the button only the selected one, and
// its mark stays while another move is still unsaved.
TEST_F(EditorKeys, CtrlSSavesEveryMoveTheButtonTheSelectedOne) {
    Activate(ProgramEditor());
    for (int row : {0, 1}) {
        ProgramEditor()->Controls().PictureList->setCurrentRow(row);
        ProgramEditor()->Controls().StepButtons[9]->click();  // right 10
    }
    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().SaveCoordinates->click();
    EXPECT_EQ(File(), "a|20|20\r\nb|30|40\r\n");
    EXPECT_TRUE(ProgramEditor()->Controls().SaveCoordinates->font().underline()) << "b's move is still unsaved";

    ProgramEditor()->Controls().PictureList->setCurrentRow(0);
    ProgramEditor()->Controls().StepButtons[12]->click();  // down 1
    Activate(ProgramView());
    Keys(ProgramView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(File(), "a|20|21\r\nb|40|40\r\n");
    EXPECT_FALSE(ProgramEditor()->Controls().SaveCoordinates->font().underline());
}

// A hint shows on either window, whichever of the two is the active one.
TEST_F(EditorKeys, TooltipsShowOnTheWindowThatIsNotActive) {
    ProgramEditor()->Controls().NameHints->click();  // the pictures' names on mouse-over
    struct Case {
        const char* Name;
        QWidget* Active;
        QWidget* Hovered;
        QPoint At;
        QString Text;
    };
    const Case cases[] = {
        {"editor_button_map_view_active", ProgramView(), ProgramEditor()->Controls().SaveCoordinates, ProgramEditor()->Controls().SaveCoordinates->rect().center(),
         ProgramEditor()->Controls().SaveCoordinates->toolTip()},
        {"map_picture_editor_active", ProgramEditor(), ProgramView()->viewport(), QPoint(15, 25), QStringLiteral("a")},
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
    PictureCutter cutter;
    for (QWidget* window : std::initializer_list<QWidget*>{ProgramEditor(), &cutter})
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
    // Each step button says what the mode moves, where and how far; each
    // edge button which edge it moves, how far and whither.
    const char* const directions[] = {"вверх", "влево", "вправо", "вниз"};
    const char* const distances[] = {"на 1000 точек", "на 100 точек", "на 10 точек", "на 1 точку"};
    for (int mode : {0, 1}) {
        ProgramEditor()->Controls().MoveWhat->SetItemIndex(mode);
        const QString what = mode == 0 ? QStringLiteral("Сдвинуть выбранную картинку ")
                                       : QStringLiteral("Сдвинуть всю карту (все картинки) ");
        for (int i = 0; i < 16; ++i) {
            // Up and left run from the largest step, right and down from the smallest.
            const int side = i / 4;
            const int distance = side < 2 ? i % 4 : 3 - i % 4;
            EXPECT_EQ(ProgramEditor()->Controls().StepButtons[size_t(i)]->toolTip(),
                      what + QString::fromUtf8(directions[side]) + ' ' + QString::fromUtf8(distances[distance]))
                << mode << ' ' << i;
        }
    }
    const std::array<const char*, 16> edges = {
        "Левый край: на 10 точек правее",   "Левый край: на 1 точку правее",
        "Левый край: на 1 точку левее",     "Левый край: на 10 точек левее",
        "Верхний край: на 10 точек ниже",   "Верхний край: на 1 точку ниже",
        "Верхний край: на 1 точку выше",    "Верхний край: на 10 точек выше",
        "Правый край: на 10 точек левее",   "Правый край: на 1 точку левее",
        "Правый край: на 1 точку правее",   "Правый край: на 10 точек правее",
        "Нижний край: на 10 точек выше",    "Нижний край: на 1 точку выше",
        "Нижний край: на 1 точку ниже",     "Нижний край: на 10 точек ниже",
    };
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_EQ(cutter.EdgeButtons[i]->toolTip(), QString::fromUtf8(edges[i])) << i;
}

}  // namespace
