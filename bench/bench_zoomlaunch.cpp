// The whole-map zoom as a person meets it: the real executable, started as
// ./run starts it, under an X server of our own (Xvfb), on maps of 1,000
// and 100,000 pictures (256 x 256, 24-bit BMP; hard links to 1,000 files
// beyond, 100 to a row). Each round launches it twice on the map:
//   cold   an empty reduced store (a fresh XDG_CACHE_HOME);
//   warm   the same store again, as the program's second run meets it.
// In each: wait for the editor and for the view's first screenful, raise
// the map view and give it the keyboard, press Ctrl+9 (XTest, by xdotool)
// and time from the key until a screenshot of the map view shows no pixel
// of the grey box the view paints where a picture is still on its way
// (the pictures here never hold that grey); then a zoom step, Ctrl+minus
// and then Ctrl+equals, each until the view has changed and holds no box;
// then what the program spends sitting at the whole map for a while (from
// 7 s after the steps on), doing nothing but looking again whether the
// shown files changed (CPU time of the user-interface thread and of all
// threads, per second); and the
// program's peak memory (VmHWM) at the end. Screenshots are taken every
// 10 ms or so, which bounds how finely the steps are seen. Each map in two
// shapes, 40 and 100 pictures to a row: a narrower map is drawn from a
// larger reduced level. Beside it, a bare loop on one thread decoding the
// 1,000 files with QImage and keeping them. Medians of the rounds.
//
//   bench_zoomlaunch [FOLDER]      (default: a folder under /tmp, kept for reruns)
//   BENCH_ZOOM_ROUNDS=N            rounds (default 3)
//   BENCH_ZOOM_COUNTS=1000         only these maps (comma-separated)
//   BENCH_ZOOM_SHAPES=40,100       pictures to a row (comma-separated)
//   BENCH_ZOOM_IDLE=S              seconds sat at the whole map (default 11; 0: not measured)
//   BENCH_ZOOM_PROGRAM=PATH        another build of the program (default: this build's)

#include "benchmaps.h"
#include "launching.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace benchmaps;
using namespace launching;

constexpr double kGiveUp = 300;  // seconds for any one wait
const char kMapViewTitle[] = "Землевид. Географическая карта";

// The window's pixels as they are on the screen, 32 bits each; empty when
// it could not be read.
std::vector<uint32_t> Shot(XServer& x, xcb_window_t window) {
    xcb_connection_t* c = x.Connection();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) return {};
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u), nullptr);
    std::free(geometry);
    if (!image) return {};
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    std::vector<uint32_t> pixels(data, data + xcb_get_image_data_length(image) / 4);
    std::free(image);
    for (uint32_t& pixel : pixels) pixel &= 0xffffff;
    return pixels;
}

// Places the view paints its waiting box: the grey 200, 200, 200.
size_t BoxPixels(const std::vector<uint32_t>& shot) {
    size_t count = 0;
    for (uint32_t pixel : shot) count += pixel == 0xc8c8c8;
    return count;
}

// Polls screenshots until one holds no box and differs from before (when
// given); the moment it was seen.
std::optional<Clock::time_point> UntilFilledIn(XServer& x, xcb_window_t view, const std::vector<uint32_t>* before,
                                               std::vector<uint32_t>* last = nullptr) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(int(kGiveUp));
    while (Clock::now() < until) {
        std::vector<uint32_t> shot = Shot(x, view);
        const Clock::time_point seen = Clock::now();
        if (!shot.empty() && BoxPixels(shot) == 0 && (!before || shot != *before)) {
            if (last) *last = std::move(shot);
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Presses keys on the X server as a person does (XTest); false when xdotool failed.
bool Press(XServer& x, const char* keys) {
    const std::string display = "DISPLAY=" + x.Display();
    std::vector<std::string> env{display};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/usr/bin/xdotool", key = "key", chord = keys;
    char* argv[] = {program.data(), key.data(), chord.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The map view on top with the keyboard, as a click on it would leave it.
void Activate(XServer& x, xcb_window_t view) {
    xcb_connection_t* c = x.Connection();
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, view, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, view, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the focus reaches the program
}

struct Run {
    double Filled = -1;  // from Ctrl+9 until no box; -1: never
    double Out = -1;     // Ctrl+minus until repainted without a box
    double In = -1;      // Ctrl+equals, the same
    double IdleMainMs = -1;  // CPU a second sitting at the whole map: the user-interface thread
    double IdleAllMs = -1;   // all threads
    double PeakMb = 0;
    std::string Failure;
};

Run LaunchAndZoom(XServer& x, const std::string& folder, const std::string& cache, double idle) {
    Run run;
    x.Drain();
    const pid_t child = StartProgram(x, folder, {"XDG_CACHE_HOME=" + cache});
    auto failed = [&](const std::string& why) {
        EndProgram(child);
        run.Failure = why;
        return run;
    };
    if (child == 0) return failed("could not start the program");
    std::optional<xcb_window_t> view;
    if (x.WaitForMapped("Редактор карт", child, kGiveUp))
        // The map view may show a moment after the editor.
        for (int wait = 0; wait < 500 && !view; ++wait) {
            view = x.FindWindow(kMapViewTitle);
            if (!view) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    if (!view) return failed("the editor and map view never showed");
    Activate(x, *view);
    // The first screenful in before the zoom, so that only the zoom is timed.
    std::vector<uint32_t> first, whole, out;
    if (!UntilFilledIn(x, *view, nullptr, &first))
        return failed("the view's first screenful kept a box (" + std::to_string(BoxPixels(Shot(x, *view))) + " pixels)");
    // Each wait ends at a shot that differs from the one before the key:
    // the view as it was holds no box either.
    Clock::time_point start = Clock::now();
    if (Press(x, "ctrl+9"))
        if (const auto seen = UntilFilledIn(x, *view, &first, &whole)) run.Filled = Seconds(*seen - start);
    if (run.Filled >= 0) {
        start = Clock::now();
        if (Press(x, "ctrl+minus"))
            if (const auto seen = UntilFilledIn(x, *view, &whole, &out)) run.Out = Seconds(*seen - start);
    }
    if (run.Out >= 0) {
        start = Clock::now();
        if (Press(x, "ctrl+equal"))
            if (const auto seen = UntilFilledIn(x, *view, &out)) run.In = Seconds(*seen - start);
    }
    // What the store still has on its way is written before the program ends.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (run.In >= 0 && idle > 0) {
        // Past the first look again after the zoom: what it costs from then on.
        std::this_thread::sleep_for(std::chrono::seconds(6));
        const std::string proc = "/proc/" + std::to_string(child);
        const std::string main = proc + "/task/" + std::to_string(child) + "/stat";
        const double mainBefore = CpuSeconds(main), allBefore = CpuSeconds(proc + "/stat");
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        run.IdleMainMs = (CpuSeconds(main) - mainBefore) * 1000 / idle;
        run.IdleAllMs = (CpuSeconds(proc + "/stat") - allBefore) * 1000 / idle;
    }
    run.PeakMb = PeakMb(child);
    EndProgram(child);
    if (run.Filled < 0) run.Failure = "the whole map never filled in";
    return run;
}

// "40,100" as numbers in 1..most.
std::vector<int> NumberList(const char* text, int most) {
    std::vector<int> numbers;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
        if (const int n = std::atoi(item.c_str()); n > 0 && n <= most) numbers.push_back(n);
    return numbers;
}

std::string Ms(double seconds) {
    if (seconds < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms", seconds * 1000);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp/zemlevid-bench-zoomlaunch";
    const int rounds = std::max(1, std::getenv("BENCH_ZOOM_ROUNDS") ? std::atoi(std::getenv("BENCH_ZOOM_ROUNDS")) : 3);
    std::vector<int> counts{kDistinct, kLargest};
    if (const char* only = std::getenv("BENCH_ZOOM_COUNTS")) counts = NumberList(only, kLargest);
    std::vector<int> shapes{40, kColumns};
    if (const char* only = std::getenv("BENCH_ZOOM_SHAPES")) shapes = NumberList(only, kLargest);
    const double idle = std::getenv("BENCH_ZOOM_IDLE") ? std::atof(std::getenv("BENCH_ZOOM_IDLE")) : 11;
    std::printf("Preparing %s ...\n", folder.c_str());
    std::fflush(stdout);
    const char* other = std::getenv("BENCH_ZOOM_PROGRAM");
    MakeProgramFolder(folder, counts, other ? other : ZEMLEVID_PROGRAM, Pattern::NeverGrey, shapes);
    WarmCache(ImageFolder(folder));
    XServer x;
    if (!x.Ready()) {
        std::fprintf(stderr, "bench_zoomlaunch: could not start Xvfb\n");
        return 1;
    }
    std::printf("Xvfb on %s, %d rounds\n", x.Display().c_str(), rounds);
    std::fflush(stdout);

    std::vector<double> loops;
    for (int round = 0; round < rounds; ++round) loops.push_back(DecodeLoop(ImageFolder(folder)));
    const double loop = Median(loops);
    std::printf("\nbare QImage loop decoding the %d files: %.3f s (median)\n\n", kDistinct, loop);
    std::printf("  %-9s %-4s %-5s %12s %8s %11s %11s %15s %8s   Ctrl+9 all rounds (s)\n", "pictures", "row", "store",
                "Ctrl+9 filled", "x loop", "Ctrl+minus", "Ctrl+equal", "idle ms/s ui/all", "peak MB");
    int failures = 0;
    for (int count : counts)
        for (int columns : shapes) {
            OpenFirst(folder, count, columns);
            std::vector<double> filled[2], outs[2], ins[2], idleMain[2], idleAll[2], peaks[2];
            for (int round = 0; round < rounds; ++round) {
                const std::string cache = folder + "/cache";
                std::filesystem::remove_all(cache);
                std::filesystem::create_directories(cache);
                for (int warm = 0; warm < 2; ++warm) {
                    const Run run = LaunchAndZoom(x, folder, cache, idle);
                    if (!run.Failure.empty()) {
                        std::fprintf(stderr, "bench_zoomlaunch: %d pictures %d to a row, %s: %s\n", count, columns,
                                     warm ? "warm" : "cold", run.Failure.c_str());
                        ++failures;
                    }
                    if (run.Filled >= 0) filled[warm].push_back(run.Filled);
                    if (run.Out >= 0) outs[warm].push_back(run.Out);
                    if (run.In >= 0) ins[warm].push_back(run.In);
                    if (run.IdleMainMs >= 0) idleMain[warm].push_back(run.IdleMainMs);
                    if (run.IdleAllMs >= 0) idleAll[warm].push_back(run.IdleAllMs);
                    peaks[warm].push_back(run.PeakMb);
                }
            }
            auto median = [](const std::vector<double>& values) { return values.empty() ? -1 : Median(values); };
            for (int warm = 0; warm < 2; ++warm) {
                const double filledIn = median(filled[warm]);
                char idleText[32] = "n/a";
                if (!idleMain[warm].empty())
                    std::snprintf(idleText, sizeof idleText, "%.1f/%.1f", median(idleMain[warm]), median(idleAll[warm]));
                std::printf("  %-9d %-4d %-5s %10.3f s %8.3f %11s %11s %15s %8.0f  ", count, columns,
                            warm ? "warm" : "cold", filledIn, loop > 0 && filledIn >= 0 ? filledIn / loop : 0.0,
                            Ms(median(outs[warm])).c_str(), Ms(median(ins[warm])).c_str(), idleText,
                            Median(peaks[warm]));
                for (double t : filled[warm]) std::printf(" %.3f", t);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    OpenFirst(folder, 0);
    return failures == 0 ? 0 : 1;
}
