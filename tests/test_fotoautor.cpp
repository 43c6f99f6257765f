/*
 * Tests the watcher that waits for a fifteen-key sequence and the author window it opens. Scripts
 * of strokes are typed into a sink widget, and after each press the fixture calls PollKeys by
 * hand, with the fake clock now_ in place of real time, so no script sits out a real time-out. The
 * window opens inside such a poll and blocks it; meanwhile a ModalWatch callback records the
 * window and either clicks its button or hands it to the test's own handler.
 */
#include "lib/fotoautor.h"

#include "lib/authordata.h"
#include "platform/imagecontrol.h"
#include "platform/keystate.h"
#include "platform/text1251.h"
#include "support/modalwatch.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Takes the test's key presses quietly.
class KeySink : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

// Works because Qt numbers the digit keys and the Latin capitals in unbroken runs: '3' gives Key_0
// + 3 = Key_3 and 'K' gives Key_A + 10 = Key_K. A letter has to be a capital.
Qt::Key QtKeyOf(char key) {
    return AuthorData::IsDigit(key) ? Qt::Key(Qt::Key_0 + (key - '0')) : Qt::Key(Qt::Key_A + (key - 'A'));
}

// One key of a typing script: wait, press, let the watcher tick, release.
struct Stroke {
    double SecondsBefore;
    Qt::Key Key;  // Qt::Key_unknown: only wait and tick
    Qt::KeyboardModifiers Modifiers;
};

struct ScriptOptions {
    double Gap = 1.0;                  // seconds before each key
    bool ShiftForKey1 = true;
    bool ShiftForAll = false;
    std::string KeypadDigits;          // which of the eight digits ('0' = the first) come from the keypad
    bool KeypadForDigit(int n) const { return KeypadDigits.find(char('0' + n)) != std::string::npos; }
    int PauseBefore = -1;              // index of the key that comes after a long pause
    double Pause = 5.0;
    std::vector<std::pair<int, Stroke>> Foreign;  // extra strokes before the key of that index
};

std::vector<Stroke> AuthorSequence(const ScriptOptions& options) {
    std::vector<Stroke> strokes;
    for (int i = 0; i < tFotoAutor::KeyCount; ++i) {
        // Foreign strokes keep their own waits, which add to the wait of the key behind them: a 3
        // s idle stroke and a 1 s gap put 4 s between two keys of the sequence.
        for (const auto& [before, stroke] : options.Foreign)
            if (before == i) strokes.push_back(stroke);
        const char key = AuthorData::kKeySequence[size_t(i)];
        Qt::KeyboardModifiers modifiers;
        if ((i == 0 && options.ShiftForKey1) || options.ShiftForAll) modifiers |= Qt::ShiftModifier;
        // The seven letters come first, so indices 7 to 14 become digit places 0 to 7. Testing
        // IsDigit first keeps letters from being looked up with a negative place.
        if (AuthorData::IsDigit(key) && options.KeypadForDigit(i - 7)) modifiers |= Qt::KeypadModifier;
        strokes.push_back({i == options.PauseBefore ? options.Pause : options.Gap, QtKeyOf(key), modifiers});
    }
    return strokes;
}

// What a test saw of an author window while it was open.
struct ShownWindow {
    QString Caption;
    bool Modal = false;
    bool KeyTimerActive = true;
};

class FotoAutorTest : public ::testing::Test {
protected:
    // The clock must be in place before CreateWatcher, which takes LastKeyTime from it, and keys
    // left down by an earlier test are released before the watcher can see them.
    void SetUp() override {
        tFotoAutor::SetClock([this] { return now_; });
        KeyState::Install();
        KeyState::Table()->ReleaseAll();
        watcher_ = tFotoAutor::CreateWatcher();
        // The test ticks the watcher by hand; the timer only runs inside the
        // author window's modal loop, where the watcher stops it itself.
        watcher_->KeyTimer->stop();
        // Any author window that opens is recorded and handed to onWindow_;
        // one that is still open after a few seconds is closed, so that a
        // fault cannot hang the test.
        watch_ = std::make_unique<ModalWatch>([this](QWidget* modal) { PollForWindow(modal); });
    }

    // The watch goes first because its callback reads watcher_, and the timer is deleted while the
    // watcher holding its pointer still exists. The clock is emptied because its function captured
    // this fixture and must not outlive it.
    void TearDown() override {
        watch_.reset();
        delete watcher_->KeyTimer.data();
        watcher_.reset();
        tFotoAutor::SetClock({});
        KeyState::Table()->ReleaseAll();
    }

    // Called again and again while a modal widget is open. The first call for a dialog records it
    // and acts on it; the calls after that count how long it stays open.
    void PollForWindow(QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog) return;
        if (dialog != handled_) {
            handled_ = dialog;
            polls_ = 0;
            ShownWindow shown;
            shown.Caption = dialog->windowTitle();
            shown.Modal = dialog->isModal();
            shown.KeyTimerActive = watcher_->KeyTimer && watcher_->KeyTimer->isActive();
            shown_.push_back(shown);
            if (onWindow_) {
                onWindow_(dialog);
            } else if (auto* button = dialog->findChild<QPushButton*>()) {
                button->click();
            }
        } else if (++polls_ > 600) {
            // Reached on the 601st repeated poll. Tests check that this count stays 0, because a
            // forced close could otherwise pass for a normal one.
            ++forcedCloses_;
            dialog->close();
        }
    }

    // The clock counts in days, so 5 seconds move it by 5 / 86400, about 0.000058.
    void Advance(double seconds) { now_ += seconds / (24 * 60 * 60); }
    void Tick() { watcher_->PollKeys(); }

    // The tick stands between press and release so that the watcher polls while the key is down.
    // The clock moves first, so the wait counts against the time-out running since the key before.
    void Type(const Stroke& stroke) {
        Advance(stroke.SecondsBefore);
        if (stroke.Key == Qt::Key_unknown) {
            Tick();
            return;
        }
        QTest::keyPress(&sink_, stroke.Key, stroke.Modifiers);
        Tick();
        QTest::keyRelease(&sink_, stroke.Key, stroke.Modifiers);
    }
    void Type(const std::vector<Stroke>& strokes) {
        for (const Stroke& stroke : strokes) Type(stroke);
    }
    // Both indices count from 0 and to is included: TypeKeys(0, 4) types the first five keys. Key
    // 1 carries its Shift because the slice is cut from the default script.
    void TypeKeys(int from, int to) {
        const std::vector<Stroke> all = AuthorSequence({});
        Type(std::vector<Stroke>(all.begin() + from, all.begin() + to + 1));
    }

    // Counts the unbroken run of done keys from key 1 on; a flag set behind a gap would not show
    // here.
    int Progress() const {
        int n = 0;
        while (n < tFotoAutor::KeyCount && watcher_->KeyDone[size_t(n)]) ++n;
        return n;
    }

    double now_ = 45000.0;
    KeySink sink_;
    std::unique_ptr<tFotoAutor> watcher_;
    std::unique_ptr<ModalWatch> watch_;
    QDialog* handled_ = nullptr;
    int polls_ = 0;
    std::vector<ShownWindow> shown_;
    int forcedCloses_ = 0;
    std::function<void(QDialog*)> onWindow_;
};

struct ScriptCase {
    const char* What;
    ScriptOptions Options;
    size_t Windows;
};

}  // namespace

TEST_F(FotoAutorTest, TheFifteenKeysInTimeOpenTheWindowAndNothingElseDoes) {
    const Stroke other{1.0, Qt::Key_X, {}};
    // One of these before a key makes 3 + 1 = 4 s since the last accepted key, within the
    // time-out; two make 6 s by the second tick, and the progress is lost.
    const Stroke idle{3.0, Qt::Key_unknown, {}};
    // The texts count keys from 1 but PauseBefore counts from 0, so index 8 is key 9. Together the
    // cases pin the limit: 4.9 s between keys passes, 5 s fails.
    const std::vector<ScriptCase> cases = {
        {"a key a second", {}, 1},
        {"just under five seconds between keys", {.Gap = 4.9}, 1},
        {"keypad and main-row digits mixed", {.KeypadDigits = "0246"}, 1},
        {"every digit on the keypad", {.KeypadDigits = "01234567"}, 1},
        {"Shift held for every key", {.ShiftForAll = true}, 1},
        {"a long pause before key 1 is harmless", {.PauseBefore = 0, .Pause = 60}, 1},
        {"key 1 without Shift", {.ShiftForKey1 = false}, 0},
        {"five seconds before key 2", {.PauseBefore = 1}, 0},
        {"five seconds before the first digit", {.PauseBefore = 7}, 0},
        {"five seconds before the last key", {.PauseBefore = 14}, 0},
        {"a minute before key 9", {.PauseBefore = 8, .Pause = 60}, 0},
        {"other keys in between",
         {.Foreign = {{1, other},
                      {3, {1.0, Qt::Key_Escape, {}}},
                      {5, {1.0, Qt::Key_9, {}}},
                      {8, {1.0, Qt::Key_Plus, Qt::KeypadModifier}},
                      {9, {1.0, Qt::Key_K, Qt::ShiftModifier}},
                      {12, {1.0, Qt::Key_F5, {}}}}},
         1},
        {"idle ticks adding up to the time-out", {.Foreign = {{10, idle}, {10, idle}}}, 0},
        {"an idle tick within the time-out", {.Foreign = {{10, idle}}}, 1},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.What);
        shown_.clear();
        Advance(60);  // a fresh start
        // The time-out takes effect in a poll, so the minute alone would not clear progress left
        // by the case before.
        Tick();
        ASSERT_EQ(Progress(), 0);
        Type(AuthorSequence(c.Options));
        EXPECT_EQ(shown_.size(), c.Windows);
        EXPECT_EQ(Progress(), 0) << "the progress is gone after the window, and lost after a time-out";
    }
    EXPECT_EQ(forcedCloses_, 0);
}

TEST_F(FotoAutorTest, AfterATimeOutTheSequenceStartsAgainWithKey1) {
    TypeKeys(0, 9);
    EXPECT_EQ(Progress(), 10);
    Advance(5);
    Tick();
    EXPECT_EQ(Progress(), 0);
    TypeKeys(10, 14);
    EXPECT_EQ(Progress(), 0) << "the rest alone counts for nothing";
    TypeKeys(0, 14);
    EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(FotoAutorTest, OtherKeysNeitherAdvanceNorResetTheProgress) {
    TypeKeys(0, 4);
    // Six strokes of 0.5 s, one more below and the 1 s gap before key 6 make 4.5 s since key 5, so
    // the sequence survives even though foreign keys do not restart the time-out.
    for (Qt::Key key : {Qt::Key_Q, Qt::Key_1, Qt::Key_6, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Shift}) {
        Type({0.5, key, {}});  // all of them within one time-out
        EXPECT_EQ(Progress(), 5) << key;
    }
    // A key of the sequence typed out of turn is just as foreign.
    Type({0.5, Qt::Key_3, {}});
    EXPECT_EQ(Progress(), 5);
    TypeKeys(5, 14);
    EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(FotoAutorTest, HoldingAnAcceptedKeyKeepsTheProgressAlive) {
    TypeKeys(0, 2);
    QTest::keyPress(&sink_, Qt::Key_M);  // key 3, still held
    // Four ticks of 4 s make 16 s, far over the time-out, but each finds M still down and restarts
    // the wait. The progress is lost 5 s after the last of them.
    for (int i = 0; i < 4; ++i) {
        Advance(4);
        Tick();
    }
    QTest::keyRelease(&sink_, Qt::Key_M);
    EXPECT_EQ(Progress(), 3);
    Advance(5);
    Tick();
    EXPECT_EQ(Progress(), 0);
}

TEST_F(FotoAutorTest, KeysDownTogetherAreTakenInOneTickInSequenceOrder) {
    // Keys 2 and 3 down before key 1: nothing yet.
    QTest::keyPress(&sink_, Qt::Key_O);
    QTest::keyPress(&sink_, Qt::Key_M);
    Tick();
    EXPECT_EQ(Progress(), 0);
    // Shift and key 1 join them: all three in the same tick.
    QTest::keyPress(&sink_, Qt::Key_K, Qt::ShiftModifier);
    // One poll walks on through the sequence for as long as the next key is down, so Shift+K
    // brings in the waiting O and M too.
    Tick();
    EXPECT_EQ(Progress(), 3);
    // Key 5 held with key 4 missing stays unaccepted.
    QTest::keyPress(&sink_, Qt::Key_N);
    Tick();
    EXPECT_EQ(Progress(), 3);
    QTest::keyPress(&sink_, Qt::Key_A);
    Tick();
    EXPECT_EQ(Progress(), 5);
    for (Qt::Key key : {Qt::Key_O, Qt::Key_M, Qt::Key_N, Qt::Key_A}) QTest::keyRelease(&sink_, key);
    QTest::keyRelease(&sink_, Qt::Key_K, Qt::ShiftModifier);
}

TEST_F(FotoAutorTest, TheWindowIsModalTheWatcherRestsMeanwhileAndStartsAgainFromKey1) {
    onWindow_ = [](QDialog* dialog) {
        // Typed while the window is open: the whole sequence but its last key.
        const std::vector<Stroke> all = AuthorSequence({});
        // The last key is left out so that the test can type it after the window has closed: had
        // these fourteen counted, that one key would open a second window.
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            QTest::keyPress(dialog, all[i].Key, all[i].Modifiers);
            QTest::keyRelease(dialog, all[i].Key, all[i].Modifiers);
        }
        dialog->findChild<QPushButton*>()->click();
    };
    watcher_->KeyTimer->start();  // as in the program: it must rest while the window is open
    TypeKeys(0, 14);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].Caption, ToQString(AuthorData::AuthorName()));
    EXPECT_TRUE(shown_[0].Modal);
    EXPECT_FALSE(shown_[0].KeyTimerActive) << "no second window from the watcher's own ticks";
    EXPECT_TRUE(watcher_->KeyTimer->isActive()) << "watching again once the window is gone";
    EXPECT_EQ(Progress(), 0);

    TypeKeys(14, 14);
    EXPECT_EQ(shown_.size(), 1u) << "keys typed in the window did not count";
    EXPECT_EQ(Progress(), 0);
    TypeKeys(1, 14);
    EXPECT_EQ(shown_.size(), 1u) << "key 1 is needed again";
    TypeKeys(0, 14);
    EXPECT_EQ(shown_.size(), 2u);
    EXPECT_EQ(forcedCloses_, 0);
}

TEST_F(FotoAutorTest, ShiftEscClosesTheOpenWindow) {
    // The handler presses the keys but does not close the dialog, so the window's own timer has to
    // do it; if it failed to, the forced close would show in the count.
    onWindow_ = [](QDialog* dialog) { QTest::keyPress(dialog, Qt::Key_Escape, Qt::ShiftModifier); };
    TypeKeys(0, 14);
    QTest::keyRelease(&sink_, Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(forcedCloses_, 0) << "the close timer saw Shift+Esc";
}

TEST_F(FotoAutorTest, TheCloseKeysAreShiftWithEsc) {
    onWindow_ = [](QDialog* dialog) { dialog->close(); };  // through the caption bar
    std::unique_ptr<tFotoAutor> window = tFotoAutor::ShowAuthorWindow();
    ASSERT_NE(window->AuthorForm, nullptr);
    EXPECT_EQ(window->KeyTimer, nullptr) << "each role fills only its own fields";
    // Closing hid the form, but the object still holds it. show() returns at once, unlike the
    // modal opening, so the test can call PollCloseKeys step by step.
    window->AuthorForm->show();

    QTest::keyPress(window->AuthorForm, Qt::Key_Escape);
    EXPECT_TRUE(window->AuthorForm->isVisible()) << "Esc is no cancel key here";
    window->PollCloseKeys();
    EXPECT_TRUE(window->AuthorForm->isVisible());
    QTest::keyRelease(window->AuthorForm, Qt::Key_Escape);

    QTest::keyPress(window->AuthorForm, Qt::Key_Shift);
    window->PollCloseKeys();
    EXPECT_TRUE(window->AuthorForm->isVisible()) << "Shift alone";
    QTest::keyPress(window->AuthorForm, Qt::Key_Escape, Qt::ShiftModifier);
    window->PollCloseKeys();
    EXPECT_FALSE(window->AuthorForm->isVisible());
    QTest::keyRelease(window->AuthorForm, Qt::Key_Escape, Qt::ShiftModifier);
}

TEST_F(FotoAutorTest, TheWindowIsLaidOutAroundThePortrait) {
    std::unique_ptr<tFotoAutor> window = tFotoAutor::ShowAuthorWindow();
    ASSERT_EQ(shown_.size(), 1u);
    const QDialog* form = window->AuthorForm;
    const QRect portrait = window->Portrait->geometry();
    const QRect button = window->CloseButton->geometry();
    const QRect note = window->NoteText->geometry();

    EXPECT_EQ(window->Portrait->Picture().size(), QSize(205, 256));
    EXPECT_EQ(portrait.size(), QSize(205, 256));
    EXPECT_EQ(form->height(), 256) << "client height is the portrait's";
    EXPECT_EQ(portrait.top(), 0);
    EXPECT_EQ(portrait.left() + portrait.width(), form->width()) << "flush with the right edge";
    EXPECT_EQ(form->frameGeometry().width(), 400);

    EXPECT_EQ(button.width(), 100);
    EXPECT_EQ(button.top() + button.height(), form->height() - 10);
    // Centred in the strip left of the portrait: if the borders took nothing, the strip would be
    // 400 - 205 = 195 wide and the button would start at 195 / 2 - 50 = 47.
    EXPECT_EQ(button.left(), portrait.left() / 2 - 50);
    EXPECT_EQ(window->CloseButton->text(), QStringLiteral("Исчезни!"));
    EXPECT_FALSE(window->CloseButton->isDefault());
    EXPECT_FALSE(window->CloseButton->autoDefault());

    // An 8 pixel margin runs round the note, which takes 16 off the strip's width and 16 off the
    // height above the button.
    EXPECT_EQ(note, QRect(8, 8, portrait.left() - 16, button.top() - 16));
    EXPECT_EQ(window->NoteText->text(), ToQString(AuthorData::AuthorNote()));
    EXPECT_TRUE(window->NoteText->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form->windowTitle(), ToQString(AuthorData::AuthorName()));

    QTimer* closeTimer = window->CloseTimer;
    ASSERT_NE(closeTimer, nullptr);
    EXPECT_EQ(closeTimer->interval(), 10);
    QPointer<QDialog> alive(window->AuthorForm);
    QPointer<QTimer> timerAlive(closeTimer);
    window.reset();
    EXPECT_TRUE(alive.isNull()) << "destroying the object destroys the window";
    EXPECT_TRUE(timerAlive.isNull());
}

TEST_F(FotoAutorTest, TheWatcherPollsEveryTenMillisecondsFromTheStart) {
    std::unique_ptr<tFotoAutor> watcher = tFotoAutor::CreateWatcher();
    ASSERT_NE(watcher->KeyTimer, nullptr);
    EXPECT_TRUE(watcher->KeyTimer->isActive());
    EXPECT_EQ(watcher->KeyTimer->interval(), 10);
    EXPECT_EQ(watcher->LastKeyTime, now_);
    EXPECT_EQ(watcher->AuthorForm, nullptr);

    // The timer's own ticks take held keys.
    QTest::keyPress(&sink_, Qt::Key_K, Qt::ShiftModifier);
    QTest::keyPress(&sink_, Qt::Key_O);
    // qWait runs the event loop and so lets the timer fire; the loop gives up after 400 waits of 5
    // ms, about two seconds.
    for (int i = 0; i < 400 && !watcher->KeyDone[1]; ++i) QTest::qWait(5);
    EXPECT_TRUE(watcher->KeyDone[0] && watcher->KeyDone[1]);
    QTest::keyRelease(&sink_, Qt::Key_O);
    QTest::keyRelease(&sink_, Qt::Key_K, Qt::ShiftModifier);
    delete watcher->KeyTimer.data();
}

TEST(FotoAutorFlags, AllFlagsSetClipsItsRange) {
    const std::array<bool, 15> flags{true, true, true, false, true};
    struct Case {
        int From, To;
        bool Expected;
    };
    // Bounds outside 0 to 14 are cut back, so -5..2 checks 0..2 and 5..100 checks 5..14. A range
    // left empty, such as 15..20 or 3..2, counts as all set.
    const std::vector<Case> cases = {
        {0, 2, true},   {0, 3, false},  {4, 4, true},   {-5, 2, true}, {-5, 3, false}, {4, 14, false},
        {15, 20, true}, {3, 2, true},   {0, -1, true},  {5, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tFotoAutor::AllFlagsSet(flags, c.From, c.To), c.Expected) << c.From << ".." << c.To;

    std::array<bool, 15> all;
    all.fill(true);
    EXPECT_TRUE(tFotoAutor::AllFlagsSet(all, -1, 99));
    tFotoAutor::ClearFlags(all);
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](bool f) { return f; }));
}
