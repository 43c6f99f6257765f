/*
 * Brings up the map view and the editor together in a temporary folder and checks what they show,
 * where they stand and what stays on disk. A test first writes the catalogue, maps and pictures it
 * needs, since Start() reads them, and then looks at the windows through ProgramEditor() and
 * ProgramView(). Start() and AddMapToCatalogue() can stop in a modal dialog, so OnNextModal has to
 * be given the answer before the call.
 */
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Creates the map view and the editor as the program entry does, in a
// temporary program folder.
class StartUp : public WindowsInFolder {};

}  // namespace

// The editor's 313 pixels come off the width: 1024 - 313 = 711, which is both the editor's left
// edge and the map view's width. Both start at the top, and the view takes the full height of 738.
TEST(WindowLayout, EditorAtTheRightEdgeAndMapViewFillingTheRest) {
    const WindowLayout layout = SideBySide(QSize(1024, 738), 313);
    EXPECT_EQ(layout.EditorTopLeft, QPoint(711, 0));
    EXPECT_EQ(layout.MapViewFrame, QRect(0, 0, 711, 738));
}

TEST_F(StartUp, TheCatalogueFillsTheSelectorInOrderAndTheFirstMapOpens) {
    WriteBytes(catalogue, Text1251("Мир\r\nЕвропа\r\nАзия\r\n"));
    WriteBytes(folder.File(Text1251("Мир.txt")), "a|1|2\r\nb|3|4\r\n");
    // QImage::save makes no folders, so img has to exist before the pictures are written.
    QDir().mkpath(QString::fromStdString(ToUtf8(folder.File("img"))));
    for (const char* name : {"img/a.bmp", "img/b.bmp"}) {
        QImage picture(4, 3, QImage::Format_RGB888);
        picture.fill(Qt::green);
        ASSERT_TRUE(picture.save(QString::fromStdString(ToUtf8(folder.File(name))), "BMP"));
    }
    Start();
    EXPECT_EQ(SelectorItems(), (QStringList{"Мир", "Европа", "Азия"}));
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), "Мир");
    // The selector holds Unicode text, while the catalogue and the paths keep the names in 1251
    // bytes, hence the Text1251 on this side.
    EXPECT_EQ(ProgramEditor()->MapCatalogue().Names(), (TextList{Text1251("Мир"), Text1251("Европа"), Text1251("Азия")}));
    EXPECT_EQ(ProgramEditor()->Map().Path(), folder.File(Text1251("Мир.txt")));
    EXPECT_EQ(ProgramEditor()->Map().Lines(), (TextList{"a|1|2", "b|3|4"}));
    EXPECT_TRUE(ProgramEditor()->isVisible());
    EXPECT_EQ(ProgramEditor()->windowTitle(), "Редактор карт");
    EXPECT_EQ(ProgramView()->windowTitle(), "Test title");
    EXPECT_TRUE(errors.empty());
}

TEST_F(StartUp, EditorControlsStandAtTheirPlaces) {
    WriteBytes(catalogue, "x\r\n");
    Start();
    EXPECT_EQ(ProgramEditor()->size(), QSize(307, 343));
    const EditorControls& c = ProgramEditor()->Controls();
    const std::vector<std::pair<QWidget*, QRect>> places = {
        {c.MapSelector, {48, 8, 249, 21}},    {c.AddMap, {8, 32, 75, 25}},
        {c.OpenMap, {192, 32, 107, 25}},      {c.PictureList, {8, 64, 121, 121}},
        {c.StepButtons[0], {136, 96, 33, 25}}, {c.StepButtons[4], {8, 192, 33, 25}},
        {c.StepButtons[15], {136, 288, 33, 25}}, {c.SaveCoordinates, {8, 288, 121, 25}},
    };
    for (const auto& [widget, place] : places) EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
    // The step buttons' captions, the largest steps outermost.
    const char* const captions[] = {"1000", "100", "10", "1", "1000", "100", "10", "1",
                                    "1",    "10",  "100", "1000", "1", "10", "100", "1000"};
    for (size_t i = 0; i < c.StepButtons.size(); ++i) EXPECT_EQ(c.StepButtons[i]->text(), captions[i]) << i;
    // The designed tab order, from AddPicture (0) to OpenMap (29).
    std::vector<QWidget*> expected = {c.AddPicture, c.DeletePicture};
    // The 2 controls above, 16 step buttons and the 12 controls below make 30, the places 0 to 29.
    expected.insert(expected.end(), c.StepButtons.begin(), c.StepButtons.end());
    for (QWidget* w : std::initializer_list<QWidget*>{c.MoveWhat, c.PictureList, c.SaveCoordinates, c.ReloadPicture,
                                                      c.ShowCutter, c.NameHints, c.Outline, c.OutlineAll,
                                                      c.MapSelector, c.AddMap, c.DeleteMap, c.OpenMap})
        expected.push_back(w);
    std::vector<QWidget*> chain;
    QWidget* w = c.AddPicture;
    // The focus chain is a ring that may also hold widgets outside the list, so those are passed
    // over. The walk ends back at AddPicture or once enough are found; a control missing from the
    // ring leaves the chain short and fails the comparison.
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != c.AddPicture && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(StartUp, AnEmptyCatalogueWithThePromptCancelledWritesNothing) {
    bool asked = false;
    OnNextModal([&](QWidget* dialog) {
        asked = true;
        // The editor may not exist yet when the prompt is up, hence the test for null.
        EXPECT_FALSE(ProgramEditor() && ProgramEditor()->isVisible()) << "the prompt comes before the windows";
        dialog->close();
    });
    Start();
    EXPECT_TRUE(asked);
    EXPECT_EQ(ProgramEditor()->Controls().MapSelector->currentText(), "");
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 0);
    EXPECT_FALSE(Exists(catalogue));
    EXPECT_TRUE(ProgramEditor()->isVisible());
}

TEST_F(StartUp, AnOpeningErrorEndsStartUpInTheErrorBoxWithTheWindowsUnplaced) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    // Twenty digits do not fit in 64 bits, whose largest value has 19, so reading the coordinate
    // throws while the first map opens.
    WriteBytes(folder.File(Text1251("Мир.txt")), "a|99999999999999999999|0\r\n");
    Start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'99999999999999999999' is not a valid integer value");
    EXPECT_FALSE(ProgramEditor()->isVisible());
    // The start ended before the windows were laid out side by side, so the view still has its
    // earlier place and size.
    EXPECT_EQ(ProgramView()->pos(), QPoint(210, 152));
    EXPECT_EQ(ProgramView()->size(), QSize(928, 480));
}

TEST_F(StartUp, ACatalogueHeldByAnotherCopyIsReportedAndNeverReplaced) {
    WriteBytes(catalogue, Text1251("Мир\r\n"));
    QProcess holder;
    holder.start(QString::fromStdString(HelperProcessPath()),
                 {"hold", QString::fromStdString(ToUtf8(catalogue)), "30"});
    // The helper's first output tells that the lock is held; starting sooner could find the file
    // still free.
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
    // The lock is gone from here on, so the refusal below must come from the editor remembering
    // that it could not read the catalogue.
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(message.contains("Список карт.txt")) << message.toStdString();
    EXPECT_TRUE(ProgramEditor()->MapCatalogue().Unreadable());
    std::string told;
    SetMessageBoxSink([&](const std::string&, const std::string& text, uint8_t) {
        told += text;
        return uint8_t(1);
    });
    OnNextModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("new"));
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK") button->click();
    });
    ProgramEditor()->AddMapToCatalogue();
    // The sink refers to told, a local, and must not outlive it.
    SetMessageBoxSink({});
    EXPECT_NE(told.find(Text1251("Список карт.txt")), std::string::npos) << told;
    EXPECT_EQ(ReadBytes(catalogue), Text1251("Мир\r\n"));
}
