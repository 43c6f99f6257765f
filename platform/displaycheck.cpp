/*
 * Works out which platforms Qt would try and asks whether one of them could open a window. For xcb
 * it really connects to the server, for Wayland it only looks whether the variable is set, and
 * other named platforms are taken to need no display. One usable entry in the list is enough.
 */
#include "platform/displaycheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <sstream>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers(const std::string& display) {
    const std::string name = display.empty() ? Environment("DISPLAY") : display;
    if (name.empty()) return false;
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked of it and it is
    // disconnected in both cases.
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

bool WaylandNamed() { return !Environment("WAYLAND_DISPLAY").empty(); }

bool PlatformCanShow(const std::string& platform, const std::string& display) {
    const std::string name = platform.substr(0, platform.find(':'));  // "offscreen:configfile=…"
    if (name == "xcb") return XServerAnswers(display);
    if (name.rfind("wayland", 0) == 0) return WaylandNamed();
    return !name.empty();  // offscreen, minimal, vnc, eglfs, linuxfb: no display asked
}

}  // namespace

bool DisplayAvailable(const std::string& platform, const std::string& display) {
    const std::string asked = platform.empty() ? Environment("QT_QPA_PLATFORM") : platform;
    if (asked.empty()) return XServerAnswers(display) || WaylandNamed();
    // Qt tries a list "wayland;xcb" in order.
    std::istringstream list(asked);
    for (std::string one; std::getline(list, one, ';');)
        if (PlatformCanShow(one, display)) return true;
    return false;
}
