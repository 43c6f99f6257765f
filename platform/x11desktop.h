#pragma once
// Questions put straight to the X server and its window manager, for the
// moments when Qt knows the answer only later (after a window is mapped and
// its events are handled). Every call is a plain request and reply on Qt's own
// connection: none of them handles an event, so no user input and no command
// can run meanwhile. Off X11 (the offscreen platform of the tests) they answer
// "unknown" at once.

#include <QMargins>
#include <QtGui/qwindowdefs.h>
#include <cstdint>
#include <optional>

namespace X11Desktop {

// Qt runs on X11 with a live connection.
bool Available();

// A window manager that follows the freedesktop window-manager hints runs.
bool WindowManagerRunning();

// The frame the window manager will put around window once it is mapped,
// asked before mapping with _NET_REQUEST_FRAME_EXTENTS. Empty when no window
// manager runs, when it does not offer the request, or when it has not
// answered within timeoutMs.
std::optional<QMargins> RequestFrameExtents(WId window, int timeoutMs);

// The frame the window manager reports now (_NET_FRAME_EXTENTS), waiting up to
// timeoutMs for it to appear; empty when it did not.
std::optional<QMargins> WaitFrameExtents(WId window, int timeoutMs);

// Waits until the server has made window viewable (mapped, and its parents
// too); false when it did not become so within timeoutMs.
bool WaitViewable(WId window, int timeoutMs);

// Asks the window manager (Motif hints) for a caption with a title only and
// for moving as the one function: no close, minimise, maximise or resizing.
// Qt itself can only ask for all functions or for some buttons.
void AskMoveOnly(WId window);

// Returns once the server has carried out every request sent so far: what was
// drawn is then on the screen.
void Sync();

// The server's number for an atom's name; 0 off X11.
uint32_t InternAtom(const char* name);

// Puts window (one that bypasses the window manager) just below the
// top-level window that holds above: its frame under a window manager,
// otherwise above itself. Waits up to timeoutMs for above to be viewable, so
// that its frame exists; false when it did not become so.
bool StackBelow(WId window, WId above, int timeoutMs);

}  // namespace X11Desktop
