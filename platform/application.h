#pragma once
// The application object's settings that the library and the windows share.

#include <QRect>
#include <cstdint>
#include <string>

namespace Application {

// Once, right after the QApplication: the font of every window, the
// picture loader's size limit, and no settings file for Qt's own dialogs.
void InitialisePlatform();

// Ends the program from wherever it is, as closing the main window does:
// the modal window up (a box, a dialog) closes as if cancelled, every event
// loop returns, the main one with 0, and from now on the library shows no
// box. Nothing is saved on the way out.
void RequestEnd();
bool EndRequested();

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
