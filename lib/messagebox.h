#pragma once
// The library's own message box: an icon and sound by kind, up to three
// buttons; the result is the position of the pressed button (3 when closed
// otherwise or when a box was already open).

#include <cstdint>
#include <functional>
#include <string>

uint8_t ShowMessageBox(const std::string& caption, const std::string& text, const std::string& button1,
                       const std::string& button2, const std::string& button3, uint8_t kind);
// The object name of the box's button whose press answers position (1..3):
// "FirstAnswer", "SecondAnswer", "ThirdAnswer"; empty for any other.
const char* AnswerButtonName(uint8_t position);
// While one lives, a box asked for while another is up shows over it
// instead of answering 3 at once: for a question that must reach the user
// whatever box is up (unsaved moves before the program ends).
class BoxesOverOpenBox {
public:
    BoxesOverOpenBox();
    ~BoxesOverOpenBox();
    BoxesOverOpenBox(const BoxesOverOpenBox&) = delete;
    BoxesOverOpenBox& operator=(const BoxesOverOpenBox&) = delete;
};

uint8_t MessageOk(const std::string& caption, const std::string& text);
uint8_t AskYesNo(const std::string& caption, const std::string& text);
void PlainMessage(const std::string& caption, const std::string& text);

// Replaces every library box (not PlainMessage) while set, for tests and tools
// that must not stop at a modal box: the sink gets the caption (the title
// when empty), the text and the kind, and gives the result. Empty: the boxes again.
using MessageBoxSink = std::function<uint8_t(const std::string& caption, const std::string& text, uint8_t kind)>;
void SetMessageBoxSink(MessageBoxSink sink);
