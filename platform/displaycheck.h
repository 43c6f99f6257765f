#pragma once
// Whether the windows can open at all, asked before Qt is started: Qt ends
// the process from inside when its platform finds no display, with an
// English message about reinstalling.

#include <string>

// platform, display: Qt's -platform and -display as given on the command
// line (empty when not given); otherwise QT_QPA_PLATFORM and DISPLAY or
// WAYLAND_DISPLAY decide, as they decide for Qt. Platforms that need no
// display (offscreen, minimal, vnc, …) always can.
bool DisplayAvailable(const std::string& platform, const std::string& display);
