#include "virtualscreen.h"

#include "polling.h"
#include "tools.h"

#include <QFile>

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
    DieWithParent(xvfb_);
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: Xvfb writes the number to its output once it takes
    // connections. -noreset: the keyboard layout and the work area survive
    // the last client leaving.
    xvfb_.start("Xvfb", {display, "-screen", "0",
                         QStringLiteral("%1x%2x24").arg(options.Size.width()).arg(options.Size.height()),
                         "-nolisten", "tcp", "-noreset", "-displayfd", "1"});
    if (!xvfb_.waitForStarted(5000)) {
        error_ = "Xvfb did not start";
        return false;
    }
    QByteArray announced;
    const bool ready = WaitUntil([&] {
        xvfb_.waitForReadyRead(50);
        announced += xvfb_.readAllStandardOutput();
        return announced.contains('\n') || xvfb_.state() == QProcess::NotRunning;
    });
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
    display_ = display;
    error_.clear();
    return true;
}

VirtualScreen::~VirtualScreen() {
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
        xvfb_.kill();
        xvfb_.waitForFinished(2000);
    }
}
