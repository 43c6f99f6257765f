#include "platform/keystate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <array>

namespace {

// XKB keycodes of the US key positions (evdev + 8): what the Windows virtual
// keys of letters and digits mean under a non-Latin layout.
struct KeyPosition {
    quint32 scanCode;
    int virtualKey;
};
constexpr std::array<KeyPosition, 36> kXkbPositions{{
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'},
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
}};

// Without scan codes a Russian letter still tells its key: the ЙЦУКЕН layout
// puts each of these letters on the key of the Latin letter beside it.
struct CyrillicPosition {
    char16_t letter;
    char latin;
};
constexpr std::array<CyrillicPosition, 26> kCyrillicPositions{{
    {u'Й', 'Q'}, {u'Ц', 'W'}, {u'У', 'E'}, {u'К', 'R'}, {u'Е', 'T'}, {u'Н', 'Y'}, {u'Г', 'U'},
    {u'Ш', 'I'}, {u'Щ', 'O'}, {u'З', 'P'}, {u'Ф', 'A'}, {u'Ы', 'S'}, {u'В', 'D'}, {u'А', 'F'},
    {u'П', 'G'}, {u'Р', 'H'}, {u'О', 'J'}, {u'Л', 'K'}, {u'Д', 'L'}, {u'Я', 'Z'}, {u'Ч', 'X'},
    {u'С', 'C'}, {u'М', 'V'}, {u'И', 'B'}, {u'Т', 'N'}, {u'Ь', 'M'},
}};

// The US layout's shifted main-row digits, for when no scan code tells the key.
constexpr std::array<int, 10> kShiftedDigits{
    Qt::Key_ParenRight, Qt::Key_Exclam,    Qt::Key_At,       Qt::Key_NumberSign, Qt::Key_Dollar,
    Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft,
};

int ByScanCode(quint32 scanCode) {
    for (const KeyPosition& position : kXkbPositions) {
        if (position.scanCode == scanCode) return position.virtualKey;
    }
    return 0;
}

int ByTypedCharacter(int key) {
    if (key > 0 && key <= 0xFFFF) {
        const char16_t upper = QChar(char16_t(key)).toUpper().unicode();
        for (const CyrillicPosition& position : kCyrillicPositions) {
            if (position.letter == upper) return VirtualKey::Letter(position.latin);
        }
    }
    for (int n = 0; n < 10; ++n) {
        if (kShiftedDigits[size_t(n)] == key) return VirtualKey::Digit(n);
    }
    return 0;
}

QPointer<KeyStateTable>& InstalledTable() {
    static QPointer<KeyStateTable> table;
    return table;
}

}  // namespace

KeyStateTable::KeyStateTable(ScanCodes scanCodes, QObject* parent) : QObject(parent), scanCodes_(scanCodes) {}

bool KeyStateTable::IsDown(int virtualKey) const {
    for (const auto& [physical, down] : down_) {
        if (down == virtualKey) return true;
    }
    return false;
}

int KeyStateTable::VirtualKeyOf(const QKeyEvent& event) const {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Shift: return VirtualKey::Shift;
    case Qt::Key_Control: return VirtualKey::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VirtualKey::Menu;
    case Qt::Key_Escape: return VirtualKey::Escape;
    default: break;
    }
    if (event.modifiers() & Qt::KeypadModifier) {
        // Keypad digits exist only while it types digits (Num Lock on);
        // otherwise its keys are arrows and the like.
        return key >= Qt::Key_0 && key <= Qt::Key_9 ? VirtualKey::NumpadDigit(key - Qt::Key_0) : 0;
    }
    // A Latin layout names its own letters and digits, as Windows does.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return VirtualKey::LetterA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VirtualKey::Digit(key - Qt::Key_0);
    // Any other layout, or a shifted digit: the key's position decides.
    if (scanCodes_ == ScanCodes::Xkb && event.nativeScanCode() != 0) {
        if (const int byPosition = ByScanCode(event.nativeScanCode())) return byPosition;
    }
    return ByTypedCharacter(key);
}

quint64 KeyStateTable::PhysicalKeyOf(const QKeyEvent& event) const {
    if (scanCodes_ == ScanCodes::Xkb && event.nativeScanCode() != 0) return (quint64(1) << 40) | event.nativeScanCode();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    return quint64(quint32(event.key())) | (keypad ? quint64(1) << 32 : 0);
}

void KeyStateTable::Take(const QKeyEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:  // a press that a shortcut may swallow
        if (const int virtualKey = VirtualKeyOf(event)) down_[PhysicalKeyOf(event)] = virtualKey;
        break;
    case QEvent::KeyRelease:
        // X11 sends a release before every auto-repeated press; the key is
        // still held.
        if (!event.isAutoRepeat()) down_.erase(PhysicalKeyOf(event));
        break;
    default: break;
    }
}

void KeyStateTable::ReleaseAll() { down_.clear(); }

bool KeyStateTable::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: Take(*static_cast<QKeyEvent*>(event)); break;
    case QEvent::ApplicationDeactivate: ReleaseAll(); break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
            ReleaseAll();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

namespace KeyState {

void Install() {
    if (InstalledTable() || !QCoreApplication::instance()) return;
    const QString platform = QGuiApplication::platformName();
    const ScanCodes scanCodes =
        platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")) ? ScanCodes::Xkb
                                                                                          : ScanCodes::None;
    auto* table = new KeyStateTable(scanCodes, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(table);
    InstalledTable() = table;
}

bool IsKeyDown(int virtualKey) {
    const KeyStateTable* table = InstalledTable();
    return table && table->IsDown(virtualKey);
}

KeyStateTable* Table() { return InstalledTable(); }

}  // namespace KeyState
