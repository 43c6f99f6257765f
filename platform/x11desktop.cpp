/*
 * Asks the X server and the window manager about windows over the connection Qt already holds, and
 * sends them a few requests of its own. Each public function first fetches that connection and
 * gives up at once when there is none, so callers need no platform check. Answers that come late
 * are polled for in PollUntil, which blocks the calling thread. Nothing is cached: atoms and the
 * manager's presence are asked for afresh on each call, so a manager that starts or goes later is
 * noticed.
 */
#include "platform/x11desktop.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace X11Desktop {

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The 0 (only_if_exists off) makes the server create an unknown atom, so XCB_ATOM_NONE comes back
// only when the request itself failed. Each call costs a round trip.
xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The 32-bit items of a property, empty when it is missing or of another kind.
std::vector<uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type, uint32_t maxItems) {
    std::vector<uint32_t> items;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, maxItems);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return items;
    // On a type mismatch the server still replies, naming the real type but sending no value, so
    // type and format are checked first. The length is in bytes: 16 bytes give 4 items. They are
    // copied because data points into reply, which is freed below.
    if (reply->type == type && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// QMargins takes left, top, right, bottom, so the middle two values change places: the property 1,
// 1, 24, 5 becomes QMargins(1, 24, 1, 5).
std::optional<QMargins> FrameExtentsNow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents) {
    const std::vector<uint32_t> values = Property32(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (values.size() != 4) return std::nullopt;
    // left, right, top, bottom
    return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
}

// Asks again and again, with short pauses, until answered or out of time.
template <typename Ask>
auto PollUntil(int timeoutMs, Ask ask) -> decltype(ask()) {
    // The deadline is looked at only after asking, so even a timeout of 0 asks once. When time
    // runs out the last, empty answer is returned, so Ask must return something that tests false
    // until it succeeds, such as a bool or an optional.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto answer = ask();
        if (answer || Clock::now() >= deadline) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool Supports(xcb_connection_t* connection, xcb_atom_t feature) {
    const std::vector<uint32_t> supported =
        Property32(connection, RootWindow(connection), Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    for (uint32_t atom : supported)
        if (atom == feature) return true;
    return false;
}

}  // namespace

bool Available() { return Connection() != nullptr; }

bool WindowManagerRunning() {
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    // The manager names a window of its own on the root window, and that
    // window names itself the same way; a stale property from a manager that
    // has gone points to a window that is no more.
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> fromRoot = Property32(connection, RootWindow(connection), check, XCB_ATOM_WINDOW, 1);
    if (fromRoot.size() != 1) return false;
    // If that window is gone the server answers with an error, Property32 gets no reply and
    // returns an empty list, and the size test fails.
    const std::vector<uint32_t> fromSelf = Property32(connection, fromRoot[0], check, XCB_ATOM_WINDOW, 1);
    return fromSelf.size() == 1 && fromSelf[0] == fromRoot[0];
}

std::optional<QMargins> RequestFrameExtents(WId window, int timeoutMs) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !WindowManagerRunning()) return std::nullopt;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // A manager that does not list the request would leave it unanswered, and the poll below would
    // use up the whole timeout for nothing.
    if (request == XCB_ATOM_NONE || !Supports(connection, request)) return std::nullopt;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto target = xcb_window_t(window);
    // A stale answer (other flags, an earlier manager) must not pass for this one.
    xcb_delete_property(connection, target, extents);

    // An X event is 32 bytes long and is sent whole; zeroing it keeps stray stack bytes out of the
    // unused data fields.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = request;
    // The message names the target window but goes to the root window, with the event masks a
    // window manager listens for there.
    xcb_send_event(connection, 0, RootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return PollUntil(timeoutMs, [&] { return FrameExtentsNow(connection, target, extents); });
}

// Unlike RequestFrameExtents this keeps the property, so a value already there is returned at
// once. Without a manager to set it, the call lasts the full timeout.
std::optional<QMargins> WaitFrameExtents(WId window, int timeoutMs) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return std::nullopt;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    return PollUntil(timeoutMs, [&] { return FrameExtentsNow(connection, xcb_window_t(window), extents); });
}

bool WaitViewable(WId window, int timeoutMs) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return false;
    xcb_flush(connection);
    return PollUntil(timeoutMs, [&] {
        const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, xcb_window_t(window));
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    });
}

void AskMoveOnly(WId window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return;
    // The first item says which of the others count: 1 | 2 = 3 makes functions and decorations
    // valid. The array is thus 3, 4, 10, 0, 0.
    constexpr uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr uint32_t kFunctionMove = 4;
    constexpr uint32_t kDecorBorder = 2, kDecorTitle = 8;
    // flags, functions, decorations, input mode, status
    const uint32_t hints[5] = {kFunctionsGiven | kDecorationsGiven, kFunctionMove, kDecorBorder | kDecorTitle, 0, 0};
    const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), motif, motif, 32, 5, hints);
    xcb_flush(connection);
}

void Sync() {
    xcb_connection_t* connection = Connection();
    if (!connection) return;
    // The server handles one connection's requests in order, so the reply to this small question
    // proves that the earlier ones are done. The focus itself is of no interest.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

uint32_t InternAtom(const char* name) {
    xcb_connection_t* connection = Connection();
    if (!connection) return 0;
    return Atom(connection, name);
}

bool StackBelow(WId window, WId above, int timeoutMs) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !above || !WaitViewable(above, timeoutMs)) return false;
    // A managed window lives in its frame, a child of the root window: the
    // frame is what takes part in the stacking.
    const xcb_window_t root = RootWindow(connection);
    // Climbs until the parent is the root. With above 30 inside frame 20 on root 10, topLevel goes
    // from 30 to 20 and stops there. A window destroyed on the way gives no tree, and the call
    // fails.
    auto topLevel = xcb_window_t(above);
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, topLevel), nullptr);
        if (!tree) return false;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) break;
        topLevel = parent;
    }
    // The values must stand in the order of their mask bits, sibling before stack mode. The
    // sibling must share window's parent, which is why the climb ends just under the root.
    const uint32_t values[] = {topLevel, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, xcb_window_t(window), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    Sync();
    return true;
}

}  // namespace X11Desktop
