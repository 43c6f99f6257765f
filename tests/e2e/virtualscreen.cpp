#include "virtualscreen.h"

#include "polling.h"
#include "tools.h"

#include <QFile>
#include <csignal>

namespace {

// Display numbers are tried from here upwards; ZEMLEVID_E2E_DISPLAY moves
// the start when these are taken by something else.
int FirstDisplayNumber() {
    bool ok = false;
    const int number = qEnvironmentVariableIntValue("ZEMLEVID_E2E_DISPLAY", &ok);
    return ok ? number : 70;
}

bool DisplayTaken(int number) {
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

// The process that holds display number's lock, from the lock file.
qint64 LockOwner(int number) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (!lock.open(QIODevice::ReadOnly)) return 0;
    return lock.readAll().trimmed().toLongLong();
}

}  // namespace

VirtualScreen::VirtualScreen(const Options& options) {
    const int first = FirstDisplayNumber();
    for (int number = first; number < first + 40 && display_.isEmpty(); ++number) {
        if (DisplayTaken(number)) continue;
        StartOn(number, options);
    }
    if (display_.isEmpty() && error_.isEmpty()) error_ = "no free display number for Xvfb";
}

bool VirtualScreen::StartOn(int number, const Options& options) {
    const QString display = QStringLiteral(":%1").arg(number);
    DieWithParent(xvfb_, SIGTERM);
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    // -noreset: the keyboard layout and the work area survive the last
    // client leaving. Xvfb's lock file keeps two servers off one number.
    xvfb_.start("Xvfb", {display, "-screen", "0",
                         QStringLiteral("%1x%2x24").arg(options.Size.width()).arg(options.Size.height()),
                         "-nolisten", "tcp", "-noreset"});
    if (!xvfb_.waitForStarted(5000)) {
        error_ = "Xvfb did not start";
        return false;
    }
    const bool ready = WaitUntil(
        [&] {
            // Without an event loop QProcess learns of an exit only in a wait.
            xvfb_.waitForFinished(10);
            if (xvfb_.state() == QProcess::NotRunning) return true;
            // Ours only once the lock names it; then it takes connections.
            return LockOwner(number) == xvfb_.processId() &&
                   RunTool("xdotool", {"getdisplaygeometry"}, display).ExitCode == 0;
        },
        kWaitMs, 50);
    if (!ready || xvfb_.state() == QProcess::NotRunning) {
        // Taken meanwhile by someone else, most likely: try the next number.
        error_ = "Xvfb " + display + ": " + QString::fromLocal8Bit(xvfb_.readAllStandardError()).right(300);
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
        return false;
    }
    // Russian next to US: xdotool then types Cyrillic through the second
    // group instead of remapping keys while typing, which loses letters.
    const ToolOutput layout = RunTool("setxkbmap", {"-layout", "us,ru"}, display);
    if (layout.ExitCode != 0) {
        error_ = "setxkbmap failed: " + QString::fromUtf8(layout.Err);
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
        return false;
    }
    if (options.WorkArea) {
        const QRect area = *options.WorkArea;
        const ToolOutput set = RunTool(
            "xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                      QStringLiteral("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())},
            display);
        if (set.ExitCode != 0) {
            error_ = "xprop failed: " + QString::fromUtf8(set.Err);
            xvfb_.kill();
            xvfb_.waitForFinished(2000);
            return false;
        }
    }
    if (options.WindowManager && !StartWindowManager(display)) {
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
        return false;
    }
    display_ = display;
    error_.clear();
    return true;
}

bool VirtualScreen::StartWindowManager(const QString& display) {
    // Its own home, so no settings of the machine's user reach the flows.
    QProcessEnvironment environment = DisplayEnvironment(display);
    environment.insert("HOME", windowManagerHome_.path());
    environment.insert("XDG_CONFIG_HOME", windowManagerHome_.path() + "/config");
    environment.insert("XDG_CACHE_HOME", windowManagerHome_.path() + "/cache");
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    DieWithParent(windowManager_, SIGTERM);
    windowManager_.start("openbox", {"--sm-disable"});
    if (!windowManager_.waitForStarted(5000)) {
        error_ = "openbox did not start";
        return false;
    }
    // Ready once it names its check window on the root window and that
    // window names itself back.
    const bool ready = WaitUntil([&] {
        windowManager_.waitForFinished(10);
        if (windowManager_.state() == QProcess::NotRunning) return true;
        const ToolOutput root = RunTool("xprop", {"-root", "-notype", "_NET_SUPPORTING_WM_CHECK"}, display);
        const QString text = QString::fromUtf8(root.Out);
        const qsizetype hash = text.indexOf("# ");
        if (root.ExitCode != 0 || hash < 0) return false;
        const QString check = text.mid(hash + 2).trimmed();
        const ToolOutput self = RunTool("xprop", {"-id", check, "-notype", "_NET_SUPPORTING_WM_CHECK"}, display);
        return self.ExitCode == 0 && QString::fromUtf8(self.Out).contains(check);
    });
    if (!ready || windowManager_.state() == QProcess::NotRunning) {
        error_ = "openbox did not come up: " + QString::fromLocal8Bit(windowManager_.readAll()).right(300);
        windowManager_.kill();
        windowManager_.waitForFinished(2000);
        return false;
    }
    return true;
}

VirtualScreen::~VirtualScreen() {
    if (windowManager_.state() != QProcess::NotRunning) {
        windowManager_.terminate();
        if (!windowManager_.waitForFinished(5000)) {
            windowManager_.kill();
            windowManager_.waitForFinished(2000);
        }
    }
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
    }
}
