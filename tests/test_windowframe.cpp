// Window behaviour that a window manager brings out: the editor that must
// stay, modal windows that come back when minimised, the radio group's items
// clear of its frame, and outer sizes.
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "windows/cutter/picturecutter.h"
#include "windows/common/windowlayout.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/openfiledialog.h"
#include "platform/application.h"
#include "platform/guarded.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"
#include "platform/windowframe.h"
#include "support/testsupport.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EditorWindow : public ::testing::Test {
protected:
    TempProgramFolder folder;
    void SetUp() override {
        WriteBytes(folder.File(Text1251("Список карт.txt")), Text1251("Мир\r\n"));
        StartProgramWindows();
    }
    void TearDown() override { StopProgramWindows(); }
};

TEST_F(EditorWindow, RefusesEveryCloseRequest) {
    ASSERT_TRUE(ProgramEditor()->isVisible());
    // What the window manager's close button, Alt+F4 and window menu send.
    EXPECT_FALSE(ProgramEditor()->close());
    QCloseEvent request;
    QApplication::sendEvent(ProgramEditor(), &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(ProgramEditor()->isVisible());
}

TEST_F(EditorWindow, ComesBackWhenMinimised) {
    ProgramEditor()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([] { return !(ProgramEditor()->windowState() & Qt::WindowMinimized); }, 2000));
    EXPECT_TRUE(ProgramEditor()->isVisible());
}

// A desktop may minimise any window, whatever it asks for. A modal one
// minimised would leave the program waiting for a window no one sees.
TEST(ModalWindows, ComeBackAtOnceWhenMinimised) {
    struct Case {
        const char* Name;
        std::function<void()> Open;
    };
    const Case cases[] = {
        {"message box", [] { MessageOk("", "text"); }},
        {"input dialog", [] { InputValue("", "prompt", ""); }},
        {"plain message", [] { PlainMessage("", "text"); }},
        {"standard error box", [] { ShowStandardError(QStringLiteral("text")); }},
        {"open-file dialog", [] { ChooseFileToOpen(nullptr); }},
    };
    for (const Case& c : cases) {
        bool cameBack = false;
        OnNextModal([&](QWidget* modal) {
            modal->setWindowState(Qt::WindowMinimized);
            cameBack = QTest::qWaitFor([&] { return !(modal->windowState() & Qt::WindowMinimized); }, 2000);
            modal->close();
        });
        c.Open();
        EXPECT_TRUE(cameBack) << c.Name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.Name;
    }
}

TEST(CutterWindow, TakesItsOuterSizeAndPlace) {
    // The frame is the platform's: outer size and place, frame included.
    // On a screen too small for the designed 928 x 480 at 192, 124 (the
    // test screen is 800 wide) it stands wholly on the work area.
    PictureCutter cutter;
    cutter.show();
    const QRect work = Application::WorkArea();
    EXPECT_TRUE(work.contains(cutter.frameGeometry()));
    EXPECT_EQ(cutter.frameGeometry(), FitOnWorkArea(QRect(192, 124, 928, 480), work));
    // Shown again, it keeps what the user made of it.
    cutter.setGeometry(300, 200, 500, 400);
    cutter.hide();
    cutter.show();
    EXPECT_EQ(cutter.geometry(), QRect(300, 200, 500, 400));
}

TEST(OuterFrame, WithoutAWindowManagerOuterIsClient) {
    struct Case {
        const char* Name;
        QRect Outer;
        bool FixedSize;
        QRect Expected;
    };
    const Case cases[] = {
        {"sizeable", {10, 20, 300, 200}, false, {10, 20, 300, 200}},
        {"fixed size keeps its size", {711, 0, 500, 500}, true, {711, 0, 120, 80}},
        {"off the left edge", {-30, 5, 100, 100}, false, {-30, 5, 100, 100}},
    };
    for (const Case& c : cases) {
        QWidget window;
        if (c.FixedSize) window.setFixedSize(120, 80);
        SetOuterGeometry(&window, c.Outer);
        EXPECT_EQ(window.geometry(), c.Expected) << c.Name;
        EXPECT_EQ(FrameMargins(&window), QMargins()) << c.Name;
    }
}

TEST(OuterFrame, CentredOnTheArea) {
    QWidget window;
    window.setFixedSize(101, 51);
    CentreOuterFrame(&window, QRect(0, 0, 1024, 768));
    EXPECT_EQ(window.geometry(), QRect(461, 358, 101, 51));
    CentreOuterFrame(&window, QRect(100, 50, 300, 200));
    EXPECT_EQ(window.pos(), QPoint(199, 124));
}

// The items lie inside the frame, below the caption, one under the other.
TEST(RadioGroupItems, ClearOfFrameAndCaption) {
    const QSize sizes[] = {{121, 49}, {121, 80}, {200, 120}};
    for (const QSize size : sizes) {
        QWidget parent;
        RadioGroup group(QStringLiteral("Перемещать"), {QStringLiteral("Картинку"), QStringLiteral("Всю карту (поле)")},
                         &parent);
        group.setGeometry(QRect(QPoint(176, 96), size));
        parent.show();
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        option.text = group.title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect caption =
            group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
        const QRect frame = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &group);
        const QList<QRadioButton*> items = group.findChildren<QRadioButton*>();
        ASSERT_EQ(items.size(), 2);
        for (const QRadioButton* item : items) {
            EXPECT_GT(item->geometry().top(), caption.bottom()) << size.height();
            EXPECT_GT(item->geometry().top(), frame.top()) << size.height();
            EXPECT_LT(item->geometry().bottom(), frame.bottom()) << size.height();
            EXPECT_GT(item->geometry().left(), frame.left()) << size.height();
        }
        EXPECT_LE(items[0]->geometry().bottom(), items[1]->geometry().top() - 1);
    }
}

}  // namespace
