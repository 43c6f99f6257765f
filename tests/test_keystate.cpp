/*
 * Checks how a Qt key event becomes a virtual key and how a table of held keys follows presses and
 * releases. The naming tests ask VirtualKeyOf directly, while the state tests feed Take, or send
 * events to an object the table filters, and then read IsDown. Those sequences depend on order,
 * since each expectation rests on the events already taken. The last test goes through the
 * process-wide KeyState functions with key events simulated on a widget.
 */
#include "platform/keystate.h"

#include <QApplicationStateChangeEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The native virtual key and native modifiers stay 0 and the text stays empty, so a result can
// rest only on the key, modifiers, scan code and auto-repeat flag given here.
QKeyEvent KeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0,
                   bool autoRepeat = false) {
    return QKeyEvent(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
}

struct KeyCase {
    const char* What;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    quint32 ScanCode;
    int Expected;  // virtual key, 0 for none
};

// Only VirtualKeyOf is called, never Take, so no row presses a key for the next one. A mismatch is
// reported with its What label and the remaining rows still run.
void ExpectVirtualKeys(ScanCodes scanCodes, const std::vector<KeyCase>& cases) {
    KeyStateTable table(scanCodes);
    for (const KeyCase& c : cases) {
        const QKeyEvent event = KeyEvent(QEvent::KeyPress, c.Key, c.Modifiers, c.ScanCode);
        EXPECT_EQ(table.VirtualKeyOf(event), c.Expected) << c.What;
    }
}

}  // namespace

TEST(KeyStateTable, NamesKeysByWhatTheyTypeWhenThereAreNoScanCodes) {
    // With scan code 0 the key and modifiers must decide alone. Qt::Key_5 gives '5', but with
    // KeypadModifier it gives NumpadDigit(5). Cyrillic letters arrive as their Unicode values, so
    // 0x041B has to be mapped to 'K', and a key with no counterpart gives 0.
    ExpectVirtualKeys(ScanCodes::None, {
        {"Latin letter", Qt::Key_K, {}, 0, 'K'},
        {"Latin letter with Shift", Qt::Key_K, Qt::ShiftModifier, 0, 'K'},
        {"Russian Л sits on K", 0x041B, {}, 0, 'K'},
        {"lower-case л too", 0x043B, {}, 0, 'K'},
        {"Russian Я sits on Z", 0x042F, {}, 0, 'Z'},
        {"main-row digit", Qt::Key_5, {}, 0, '5'},
        {"shifted main-row 1", Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'},
        {"shifted main-row 0", Qt::Key_ParenRight, Qt::ShiftModifier, 0, '0'},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, 0, VirtualKey::NumpadDigit(5)},
        {"keypad without Num Lock", Qt::Key_End, Qt::KeypadModifier, 0, 0},
        {"keypad asterisk is no digit", Qt::Key_Asterisk, Qt::KeypadModifier, 0, 0},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 0, VirtualKey::Shift},
        {"Esc", Qt::Key_Escape, {}, 0, VirtualKey::Escape},
        {"function key", Qt::Key_F1, {}, 0, 0},
        {"punctuation", Qt::Key_Semicolon, {}, 0, 0},
        {"a Russian letter off the Latin keys", 0x0416 /* Ж */, {}, 0, 0},
    });
}

TEST(KeyStateTable, TakesLettersAndDigitsByPositionFromXkbScanCodes) {
    // Position decides when the typed character is no Latin letter: 0x2116 with scan code 12 gives
    // '3'. Position alone is not enough for the keypad, where code 79 is digit 7 only if the
    // event's key is a digit; with Key_Home it gives 0.
    ExpectVirtualKeys(ScanCodes::Xkb, {
        {"Russian Л on the K key", 0x041B, {}, 45, 'K'},
        {"Russian Я on the Z key", 0x042F, {}, 52, 'Z'},
        {"Russian Ж on the ; key", 0x0416, {}, 47, 0},
        {"Russian shifted 3 (№)", 0x2116, Qt::ShiftModifier, 12, '3'},
        {"French & on the 1 key", Qt::Key_Ampersand, {}, 10, '1'},
        // A Latin layout names its own letters, as Windows does (QWERTZ's Z
        // lies on the US Y key).
        {"German Z on the Y key", Qt::Key_Z, {}, 29, 'Z'},
        {"keypad 7", Qt::Key_7, Qt::KeypadModifier, 79, VirtualKey::NumpadDigit(7)},
        {"keypad 7 without Num Lock", Qt::Key_Home, Qt::KeypadModifier, 79, 0},
        {"left Shift", Qt::Key_Shift, {}, 50, VirtualKey::Shift},
    });
}

TEST(KeyStateTable, AReleaseLetsGoOfWhatItsPressSet) {
    KeyStateTable table(ScanCodes::Xkb);
    // Pressed under the Russian layout, released after switching to Latin.
    table.Take(KeyEvent(QEvent::KeyPress, 0x041B, {}, 45));
    EXPECT_TRUE(table.IsDown('K'));
    // The key value differs from the press, 0x041B against Key_K, and only scan code 45 ties the
    // two events together.
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_K, {}, 45));
    EXPECT_FALSE(table.IsDown('K'));

    // Shift pressed and released around a digit: the digit key lets go of '1'.
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_1, {}, 10));
    // With Shift held the same key reports Key_Exclam instead of Key_1, so matching the release by
    // key value would leave '1' stuck down.
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, 10));
    EXPECT_FALSE(table.IsDown('1'));

    // Both Shift keys down; letting go of one leaves Shift down.
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_Shift, {}, 50));
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 62));
    // Both keys share Qt::Key_Shift and differ only in scan code, 50 and 62. A single flag per
    // virtual key would be cleared here, while the second key is still held.
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 50));
    EXPECT_TRUE(table.IsDown(VirtualKey::Shift));
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 62));
    EXPECT_FALSE(table.IsDown(VirtualKey::Shift));
}

TEST(KeyStateTable, MainRowAndKeypadDigitsAreDifferentKeys) {
    KeyStateTable table(ScanCodes::None);
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_3, Qt::KeypadModifier));
    EXPECT_TRUE(table.IsDown(VirtualKey::NumpadDigit(3)));
    EXPECT_FALSE(table.IsDown('3'));
    // Now both 3 keys are down, so the keypad release that follows must clear one and leave the
    // other.
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_3));
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_3, Qt::KeypadModifier));
    EXPECT_FALSE(table.IsDown(VirtualKey::NumpadDigit(3)));
    EXPECT_TRUE(table.IsDown('3'));
}

TEST(KeyStateTable, AutoRepeatReleasesKeepTheKeyDown) {
    KeyStateTable table(ScanCodes::Xkb);
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_A, {}, 38));
    // A held key can arrive as release and press pairs flagged as auto-repeat. The key must still
    // read as down after such a pair, and the unflagged release below ends it.
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, 38, true));
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_A, {}, 38, true));
    EXPECT_TRUE(table.IsDown('A'));
    table.Take(KeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, 38));
    EXPECT_FALSE(table.IsDown('A'));
}

TEST(KeyStateTable, LosingTheApplicationFocusLetsGoOfEveryKey) {
    // Factories rather than ready events, so that each pass sends a fresh event it owns; sendEvent
    // does not take ownership.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QEvent>()>>> losses = {
        {"inactive", [] { return std::make_unique<QApplicationStateChangeEvent>(Qt::ApplicationInactive); }},
        {"hidden", [] { return std::make_unique<QApplicationStateChangeEvent>(Qt::ApplicationHidden); }},
        {"deactivate", [] { return std::make_unique<QEvent>(QEvent::ApplicationDeactivate); }},
    };
    for (const auto& [what, loss] : losses) {
        KeyStateTable table(ScanCodes::None);
        QObject target;
        // The filter lets the table see events sent to target before target does. The table is
        // declared first and so outlives the object it watches.
        target.installEventFilter(&table);
        QKeyEvent press = KeyEvent(QEvent::KeyPress, Qt::Key_Shift);
        QCoreApplication::sendEvent(&target, &press);
        // Without a key known to be down, the check after the loss would pass without proving
        // anything.
        ASSERT_TRUE(table.IsDown(VirtualKey::Shift)) << what;
        auto event = loss();
        QCoreApplication::sendEvent(&target, event.get());
        EXPECT_FALSE(table.IsDown(VirtualKey::Shift)) << what;
    }
    KeyStateTable table(ScanCodes::None);
    table.Take(KeyEvent(QEvent::KeyPress, Qt::Key_Shift));
    // Same event type as two of the losses above, so the state it carries has to be looked at, not
    // just the type.
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QObject target;
    target.installEventFilter(&table);
    QCoreApplication::sendEvent(&target, &active);
    EXPECT_TRUE(table.IsDown(VirtualKey::Shift)) << "becoming active keeps the keys";
}

TEST(KeyState, TheInstalledTableSeesEveryKeyEventOfTheApplication) {
    KeyState::Install();
    KeyStateTable* table = KeyState::Table();
    ASSERT_NE(table, nullptr);
    // A second call must keep the existing table, as a new one would forget the keys already held.
    KeyState::Install();
    EXPECT_EQ(KeyState::Table(), table) << "installed once";

    QWidget widget;
    // Given ShiftModifier, QTest sends a press of Shift itself before K, and on keyRelease lets go
    // of K and then Shift. That is why one call changes two keys.
    QTest::keyPress(&widget, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_TRUE(KeyState::IsKeyDown(VirtualKey::Shift));
    EXPECT_TRUE(KeyState::IsKeyDown('K'));
    QTest::keyRelease(&widget, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_FALSE(KeyState::IsKeyDown('K'));
    EXPECT_FALSE(KeyState::IsKeyDown(VirtualKey::Shift));
}
