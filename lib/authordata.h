#pragma once
// What the hidden author window shows and the keys that call it up. All of it
// is fixed when the program is built; the portrait is BuiltInPictures' Portrait().

#include "platform/text1251.h"

#include <string>
#include <string_view>

namespace AuthorData {

// The fifteen keys, typed in this order: the first with Shift held, then six
// letters (Shift does not matter), then eight digits from the main row or the
// keypad alike. Letters are key positions of the Latin layout.
inline constexpr std::string_view kKeySequence = "KOMANDA31415926";

constexpr bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool HasSequenceForm(std::string_view keys) {
    if (keys.size() != 15) return false;
    for (size_t i = 0; i < 7; ++i) {
        if (!IsLetter(keys[i])) return false;
    }
    for (size_t i = 7; i < 15; ++i) {
        if (!IsDigit(keys[i])) return false;
    }
    return true;
}
static_assert(HasSequenceForm(kKeySequence), "the key sequence is a letter with Shift, six letters and eight digits");

// The window's caption.
inline std::string AuthorName() { return Text1251("Команда Землевида"); }

// The window's text.
inline std::string AuthorNote() {
    return Text1251(
        "Землевид собирает географическую карту из отдельных картинок и "
        "показывает её в одном большом окне.\n\n"
        "Программу написала небольшая команда: карта, редактор каталога, "
        "резчик картинок и своя библиотека диалогов.\n\n"
        "Спасибо, что нашли это окно!");
}

}  // namespace AuthorData
