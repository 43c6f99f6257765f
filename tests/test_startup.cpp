#include "windows/mapview/Unit1.h"
#include "windows/editor/Unit2.h"
#include "windows/common/windowlayout.h"
#include "lib/messagebox.h"
#include "platform/guarded.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"
#include "support/testsupport.h"
#include "support/windowsinfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Creates the map view and the editor as the program entry does, in a
// temporary program folder.
class StartUp : public WindowsInFolder {};

}  // namespace

TEST(WindowLayout, EditorAtTheRightEdgeAndMapViewFillingTheRest) {
    const WindowLayout layout = SideBySide(QSize(1024, 738), 313);
    EXPECT_EQ(layout.EditorTopLeft, QPoint(711, 0));
    EXPECT_EQ(layout.MapViewFrame, QRect(0, 0, 711, 738));
}

TEST_F(StartUp, TheCatalogueFillsTheSelectorInOrderAndTheFirstMapOpens) {
    WriteBytes(catalogue, Text1251("Мир\r\nЕвропа\r\nАзия\r\n"));
    WriteBytes(folder.File(Text1251("Мир.txt")), "a|1|2\r\nb|3|4\r\n");
    QDir().mkpath(QString::fromStdString(ToUtf8(folder.File("img"))));
    for (const char* name : {"img/a.bmp", "img/b.bmp"}) {
        QImage picture(4, 3, QImage::Format_RGB888);
        picture.fill(Qt::green);
        ASSERT_TRUE(picture.save(QString::fromStdString(ToUtf8(folder.File(name))), "BMP"));
    }
    Start();
    EXPECT_EQ(SelectorItems(), (QStringList{"Мир", "Европа", "Азия"}));
    EXPECT_EQ(Form2->ComboBox1->currentText(), "Мир");
    EXPECT_EQ(Form2->CatalogueLines, (TextList{Text1251("Мир"), Text1251("Европа"), Text1251("Азия")}));
    EXPECT_EQ(Form2->CurrentMapPath, folder.File(Text1251("Мир.txt")));
    EXPECT_EQ(Form2->MapLines, (TextList{"a|1|2", "b|3|4"}));
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->windowTitle(), "Редактор карт");
    EXPECT_EQ(Form1->windowTitle(), "Test title");
    EXPECT_TRUE(errors.empty());
}

TEST_F(StartUp, EditorControlsStandAtTheirPlaces) {
    WriteBytes(catalogue, "x\r\n");
    Start();
    EXPECT_EQ(Form2->size(), QSize(307, 343));
    const std::vector<std::pair<QWidget*, QRect>> places = {
        {Form2->ComboBox1, {48, 8, 249, 21}},  {Form2->Button24, {8, 32, 75, 25}},
        {Form2->Button26, {192, 32, 107, 25}}, {Form2->ListBox1, {8, 64, 121, 121}},
        {Form2->StepButtons[0], {136, 96, 33, 25}}, {Form2->StepButtons[4], {8, 192, 33, 25}},
        {Form2->StepButtons[15], {136, 288, 33, 25}}, {Form2->Button19, {8, 288, 121, 25}},
    };
    for (const auto& [widget, place] : places) EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
    // The tab order of the designer, from Button1 (0) to Button26 (29).
    std::vector<QWidget*> expected = {Form2->Button1, Form2->Button2};
    expected.insert(expected.end(), Form2->StepButtons.begin(), Form2->StepButtons.end());
    for (QWidget* w : std::initializer_list<QWidget*>{
             Form2->RadioGroup1, Form2->ListBox1, Form2->Button19, Form2->Button20,
             Form2->Button21, Form2->CheckBox1, Form2->Button22, Form2->Button23, Form2->ComboBox1,
             Form2->Button24, Form2->Button25, Form2->Button26})
        expected.push_back(w);
    std::vector<QWidget*> chain;
    QWidget* w = Form2->Button1;
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != Form2->Button1 && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(StartUp, AnEmptyCatalogueWithThePromptCancelledWritesNothing) {
    bool asked = false;
    OnNextModal([&](QWidget* dialog) {
        asked = true;
        EXPECT_FALSE(Form2 && Form2->isVisible()) << "the prompt comes before the windows";
        dialog->close();
    });
    Start();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Form2->ComboBox1->currentText(), "");
    EXPECT_EQ(Form2->ListBox1->count(), 0);
    EXPECT_FALSE(Exists(catalogue));
    EXPECT_TRUE(Form2->isVisible());
}

TEST_F(StartUp, AnOpeningErrorEndsStartUpInTheErrorBoxWithTheWindowsUnplaced) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    WriteBytes(folder.File(Text1251("Мир.txt")), "a|99999999999999999999|0\r\n");
    Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'99999999999999999999' is not a valid integer value");
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form1->pos(), QPoint(210, 152));
    EXPECT_EQ(Form1->size(), QSize(928, 480));
}

TEST_F(StartUp, ACatalogueHeldByAnotherCopyIsReportedAndNeverReplaced) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    QProcess holder;
    holder.start(QString::fromStdString(HelperProcessPath()),
                 {"hold", QString::fromStdString(ToUtf8(catalogue)), "30"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    QString message;
    OnNextModal([&](QWidget* box) {
        message = box->findChild<QLabel*>() ? box->findChild<QLabel*>()->text() : QString();
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            button->click();
            break;
        }
    });
    Start();
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(message.contains("Список карт.txt")) << message.toStdString();
    EXPECT_TRUE(Form2->CatalogueUnreadable);
    SetMessageBoxSink([](const std::string&, const std::string&, uint8_t) { return uint8_t(1); });
    EXPECT_FALSE(Form2->ChangeCatalogueOrSay({true, "new", 0}));
    SetMessageBoxSink({});
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Мир\r\n"));
}
