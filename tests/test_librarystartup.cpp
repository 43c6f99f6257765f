/*
 * Checks how long tooltips stay on screen and what the library's startup leaves behind. The hint
 * tests set the application's hide pause, bring up a real Qt tooltip and read its lifetime from
 * the timers registered on the tooltip's window, so nobody waits for it to expire. The pause is
 * shared by the whole process, so the fixture saves and restores it around each test.
 */
#include "lib/librarystartup.h"

#include "lib/fotoautor.h"
#include "platform/application.h"
#include "platform/hints.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// QToolTip offers no access to its window, so it is found among the top-level widgets by the
// object name Qt gives it. Null means no hint is visible.
QWidget* ShownHint() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) return widget;
    }
    return nullptr;
}

// How long the shown hint will stay up: the interval of its hide timer.
int HintLifetime() {
    QWidget* hint = ShownHint();
    if (!hint) return 0;
    // The window may have more than one timer running, so the longest interval is taken. The
    // result is 0 when there is no hint or no timer.
    int longest = 0;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(hint))
        longest = std::max(longest, int(timer.interval));
    return longest;
}

// Qt lets a hint go a moment after it is told to; a same-text hint shown
// meanwhile would be the old one.
void HideHint() {
    QToolTip::hideText();
    // qWaitFor runs the event loop, which Qt's delayed hiding needs. With no hint up it returns at
    // once, so TearDown can call this after a test has already hidden its hint.
    EXPECT_TRUE(QTest::qWaitFor([] { return ShownHint() == nullptr; }, 5000));
}

class HintTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Application::HintHidePause();
        widget_.setGeometry(100, 100, 200, 100);
        widget_.show();
    }
    void TearDown() override {
        HideHint();
        Application::SetHintHidePause(saved_);
    }
    void AskForHint() {
        // Sends the event Qt would send after the mouse rests on the widget, which avoids moving
        // the pointer and waiting.
        QHelpEvent event(QEvent::ToolTip, QPoint(10, 10), widget_.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&widget_, &event);
    }

    int saved_ = 0;
    QWidget widget_;
};

}  // namespace

TEST_F(HintTest, AHintStaysUpForTheHintHidePause) {
    struct Case {
        int Pause;
        int Lifetime;
    };
    // Qt's own lifetime for a short text is ten seconds.
    for (const Case& c : std::vector<Case>{{1000000, 1000000}, {2500, 2500}, {0, 10000}}) {
        // A pause of 0 leaves Qt's own lifetime in force, hence 10000 in the last case; a positive
        // pause is used as it is, in milliseconds.
        Application::SetHintHidePause(c.Pause);
        ShowHintText(widget_.mapToGlobal(QPoint(5, 5)), QStringLiteral("Река"), &widget_, QRect(0, 0, 50, 50));
        ASSERT_NE(ShownHint(), nullptr) << c.Pause;
        EXPECT_EQ(HintLifetime(), c.Lifetime) << c.Pause;
        HideHint();
    }
}

TEST_F(HintTest, WidgetHintsTakeTheHintHidePauseUnlessTheyChoseTheirOwn) {
    InstallHintHidePause();
    InstallHintHidePause();  // twice is harmless
    // Set after installing, so the pause has to be read when a hint appears.
    Application::SetHintHidePause(1000000);
    widget_.setToolTip(QStringLiteral("Озеро"));
    AskForHint();
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(HintLifetime(), 1000000);
    HideHint();

    // The widget's own duration wins: 3000 is expected although the pause is still 1000000.
    widget_.setToolTipDuration(3000);
    AskForHint();
    ASSERT_NE(ShownHint(), nullptr);
    EXPECT_EQ(HintLifetime(), 3000);
}

TEST(LibraryStartup, MakesTheProcessWideSettingsAndStartsTheKeyWatcher) {
    // Needs a process in which no watcher exists yet, so startup must not have run before this
    // test.
    ASSERT_EQ(LibraryKeyWatcher(), nullptr);
    RunLibraryStartup();
    EXPECT_EQ(Application::HintHidePause(), 1000000);
    EXPECT_EQ(Application::ErrorMode(), 1u);
    tFotoAutor* watcher = LibraryKeyWatcher();
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(watcher->KeyTimer, nullptr);
    EXPECT_TRUE(watcher->KeyTimer->isActive());
    EXPECT_EQ(watcher->KeyTimer->parent(), QCoreApplication::instance()) << "the timer belongs to the application";
    EXPECT_EQ(watcher->AuthorForm, nullptr);
}
