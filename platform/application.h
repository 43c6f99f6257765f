#pragma once
// The application object's settings that the library and the windows share.

#include <QRect>
#include <cstdint>
#include <string>

namespace Application {

// Once, right after the QApplication: the font of every window and the
// picture loader's size limit.
void InitialisePlatform();

void SetTitle(const std::string& title1251);
std::string Title();  // 1251

// The primary screen's work area (what the desktop's bars leave free) and its
// full width.
QRect WorkArea();
int ScreenWidth();

// How long a pop-up hint stays up, in milliseconds.
void SetHintHidePause(int milliseconds);
int HintHidePause();

// There are no critical-error dialogs to silence on Linux; the word is kept so
// that what start-up set can be read back.
void SetErrorMode(uint32_t mode);
uint32_t ErrorMode();

}  // namespace Application
