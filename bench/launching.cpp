/*
 * Runs the real program under an X server started for the bench, and reads what it shows and what
 * it costs. XServer starts Xvfb and keeps one connection, on which the root window's map notices
 * queue up; Drain and WaitForMapped both consume that queue, so a caller drains it before
 * StartProgram and waits afterwards. The process StartProgram returns stays a child of this one
 * until EndProgram reaps it. PeakMb and CpuSeconds read /proc, so they have to be called before
 * that.
 */
#include "launching.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace launching {

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The upper middle: 1, 2, 3, 4 gives half = 2 and (2 + 3) / 2 = 2.5, while three values give
    // values[1].
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

XServer::XServer() {
    std::mt19937 random(std::random_device{}());
    // BENCH_DISPLAY=N: that display only (where displays are handed out).
    const char* chosen = std::getenv("BENCH_DISPLAY");
    for (int attempt = 0; attempt < (chosen ? 1 : 60) && !connection_; ++attempt) {
        const int number = chosen ? std::atoi(chosen) : 40 + int(random() % 60);
        const std::string digits = std::to_string(number);
        // A socket or a lock file means the number is in use, and connecting would reach that
        // server instead of ours.
        if (Exists(std::string("/tmp/.X11-unix/X").append(digits)) || Exists(std::string("/tmp/.X").append(digits) + "-lock"))
            continue;
        display_ = std::string(":").append(digits);
        std::vector<std::string> command{"/usr/bin/Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&server_, argv[0], &actions, nullptr, argv.data(), environ) != 0) server_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int wait = 0; wait < 100 && server_ != 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Looked at before connecting: when another server took the number first, ours exits,
            // and xcb_connect would reach the other one. waitpid has reaped it here, so server_
            // goes to 0 and the destructor signals nobody.
            if (waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = 0;  // the display was taken after all
                break;
            }
            xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
            if (!xcb_connection_has_error(c)) {
                connection_ = c;
                break;
            }
            xcb_disconnect(c);
        }
    }
    if (!connection_) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

XServer::~XServer() {
    if (connection_) xcb_disconnect(connection_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

// Throws away queued events without waiting for more, so that WaitForMapped can't answer with a
// window mapped by an earlier run.
void XServer::Drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

std::optional<XServer::Mapped> XServer::WaitForMapped(const std::string& title, pid_t child, double timeout) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(int(timeout * 1000));
    pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (Clock::now() < until) {
        // The queue is emptied before poll, since xcb may already have read events off the socket,
        // where poll can't see them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && Title(window) == title) return Mapped{Clock::now(), window};
        }
        if (waitpid(child, nullptr, WNOHANG | WNOWAIT) == child) return std::nullopt;
        poll(&watched, 1, 20);
    }
    return std::nullopt;
}

// Asks the server for the root's children instead of reading events, so it also finds windows
// whose map notice is already consumed. Children come bottom to top, so of two visible windows
// with the same title the lower is returned.
std::optional<xcb_window_t> XServer::FindWindow(const std::string& title) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable && Title(children[i]) == title) found = children[i];
    }
    std::free(tree);
    return found;
}

std::string XServer::Title(xcb_window_t window) {
    static const char kName[] = "_NET_WM_NAME";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof kName - 1, kName), nullptr);
    std::string title;
    // WM_NAME is read only when the UTF-8 name is absent or empty. The length 256 counts 32-bit
    // units, so titles are cut after 1,024 bytes.
    for (xcb_atom_t property : {atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        if (property == XCB_ATOM_NONE || !title.empty()) continue;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        if (reply) {
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
    }
    std::free(atom);
    return title;
}

pid_t StartProgram(XServer& x, const std::string& folder, const std::vector<std::string>& extra) {
    const std::string program = folder + "/zemlevid";
    std::vector<std::string> set = extra;
    set.push_back("DISPLAY=" + x.Display());
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        set.push_back("XDG_RUNTIME_DIR=" + runtime);
    }
    auto replaced = [&](const char* variable) {
        if (std::strncmp(variable, "QT_QPA_PLATFORM=", 16) == 0) return true;
        // The comparison includes the "=", so DISPLAY= does not match DISPLAY_X=. Each entry of
        // extra must hold one: without it find gives npos, npos + 1 wraps to 0, and every
        // inherited variable would count as replaced.
        for (const std::string& s : set)
            if (std::strncmp(variable, s.c_str(), s.find('=') + 1) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.push_back(*e);
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    // envp points into the strings of env, so env must not change from here until the spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) child = 0;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

void EndProgram(pid_t process) {
    // StartProgram returns 0 on failure, and kill with 0 would signal this process's whole group.
    if (process <= 0) return;
    kill(process, SIGTERM);
    waitpid(process, nullptr, 0);
}

// The process must not have been reaped yet: an unreadable file or a missing line gives 0. VmHWM
// is in kB, so 204800 becomes 200.
double PeakMb(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double CpuSeconds(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string stat;
    std::getline(in, stat);
    const size_t name = stat.rfind(')');  // the command name may hold spaces
    if (name == std::string::npos) return 0;
    // Splitting starts at the state, field 3 of the file, so fields[11] is field 14. At 100 ticks
    // a second, 250 user and 50 system ticks give 3.0 s.
    std::vector<std::string> fields;
    size_t at = name + 2;
    while (at < stat.size() && fields.size() < 13) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space - at));
        at = space == std::string::npos ? stat.size() : space + 1;
    }
    if (fields.size() < 13) return 0;
    // Fields 14 and 15 of the file: utime and stime, in clock ticks.
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace launching
