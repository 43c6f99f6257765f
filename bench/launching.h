// Running the real executable as a person meets it: an X server of our own
// (Xvfb) on a free display, the program started in its program folder as
// ./run starts it, and what can be read of it from outside.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace launching {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d);
double Median(std::vector<double> values);

// An X server of our own on a free display (BENCH_DISPLAY=N: on :N only),
// ended with the bench.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return connection_ != nullptr; }
    const std::string& Display() const { return display_; }
    xcb_connection_t* Connection() const { return connection_; }

    // Drops the events of earlier runs.
    void Drain();

    struct Mapped {
        Clock::time_point When;
        xcb_window_t Window;
    };
    // Waits until a top-level window titled title is mapped, or the child
    // ends, or timeout passes.
    std::optional<Mapped> WaitForMapped(const std::string& title, pid_t child, double timeout);

    // A mapped top-level window titled title, if there is one.
    std::optional<xcb_window_t> FindWindow(const std::string& title);

    std::string Title(xcb_window_t window);

private:
    std::string display_;
    pid_t server_ = 0;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// Starts folder/zemlevid (as ./run does, by its full path) on the X server, with extra variables
// (NAME=value) set or replaced; its standard error goes nowhere. 0 when it
// could not start.
pid_t StartProgram(XServer& x, const std::string& folder, const std::vector<std::string>& extra = {});

// Ends a program this bench started, and waits for it.
void EndProgram(pid_t process);

// The most memory the process has held since it started its program (VmHWM).
double PeakMb(pid_t process);

// User and system time of a process or thread so far (its /proc stat file).
double CpuSeconds(const std::string& statPath);

}  // namespace launching
