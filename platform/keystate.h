#pragma once
// The user-interface thread's key state: which keys are down, as far as the
// key events it has received tell (what GetKeyState answers on Windows).
// Keys are named by Windows virtual-key numbers. Letters count by key
// position, so a letter key is the same key whatever layout is active (the
// Russian one included); main-row digits and keypad digits are told apart.

#include <QObject>
#include <map>

class QKeyEvent;

namespace VirtualKey {
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Escape = 0x1B;
constexpr int Digit0 = 0x30;   // main row '0' .. '9': Digit0 + n
constexpr int LetterA = 0x41;  // 'A' .. 'Z': LetterA + n
constexpr int Numpad0 = 0x60;  // keypad 0 .. 9: Numpad0 + n

constexpr int Letter(char upper) { return LetterA + (upper - 'A'); }
constexpr int Digit(int n) { return Digit0 + n; }
constexpr int NumpadDigit(int n) { return Numpad0 + n; }
}  // namespace VirtualKey

// Which native scan codes a table may trust as key positions.
enum class ScanCodes {
    None,  // no usable scan codes (offscreen, synthetic events): keys by what they type
    Xkb,   // X11 / Wayland: XKB keycodes (evdev + 8) name the physical key
};

// An event filter that keeps the down/up state of keys. Install it on the
// application to see every key event the thread takes.
class KeyStateTable : public QObject {
public:
    explicit KeyStateTable(ScanCodes scanCodes, QObject* parent = nullptr);

    bool IsDown(int virtualKey) const;
    // Takes one key press or release into the table.
    void Take(const QKeyEvent& event);
    // Forgets every key: used when the application loses focus, because the
    // releases of keys let go elsewhere never reach us.
    void ReleaseAll();

    // The virtual key an event stands for, 0 when it is none we keep.
    int VirtualKeyOf(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanCodes scanCodes_;
    quint64 PhysicalKeyOf(const QKeyEvent& event) const;

    // physical key (scan code, or Qt key when there is none) -> virtual key it
    // went down as; a release lets go of what its press set, even when the
    // layout or Num Lock changed in between.
    std::map<quint64, int> down_;
};

namespace KeyState {
// Installs the application-wide table once (the platform decides whether
// scan codes are trusted); later calls do nothing.
void Install();
// Key state as GetKeyState gives it: true while the key is down. False
// before Install.
bool IsKeyDown(int virtualKey);
// The installed table, or nullptr.
KeyStateTable* Table();
}  // namespace KeyState
