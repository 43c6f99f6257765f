/*
 * Runs the command-line X tools and prepares child processes for the test display. RunTool takes
 * its environment from DisplayEnvironment and ties the child to the test through DieWithParent
 * before starting it.
 */
#include "tools.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <cstdio>
#include <csignal>
#include <sys/prctl.h>

ToolOutput RunTool(const QString& program, const QStringList& arguments, const QString& display, int timeoutMs) {
    // ZEMLEVID_E2E_TRACE=1 lists every tool run with its time, to see where a flow waits.
    static const bool trace = qEnvironmentVariableIsSet("ZEMLEVID_E2E_TRACE");
    // Shared by all calls, so traced times count from the first traced tool.
    static QElapsedTimer clock;
    if (trace) {
        if (!clock.isValid()) clock.start();
        std::fprintf(stderr, "%8lld ms  %s %s\n", (long long)clock.elapsed(), qPrintable(program),
                     qPrintable(arguments.join(' ')));
    }
    QProcess process;
    QProcessEnvironment environment = DisplayEnvironment(display);
    environment.insert("LC_ALL", "C.UTF-8");  // the tools read and print UTF-8
    process.setProcessEnvironment(environment);
    DieWithParent(process);
    process.start(program, arguments);
    ToolOutput output;
    if (!process.waitForStarted(timeoutMs)) return output;
    // The limit applies to starting and to finishing separately. A tool that overruns is killed
    // and its output dropped, leaving ExitCode at -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return output;
    }
    output.Out = process.readAllStandardOutput();
    output.Err = process.readAllStandardError();
    // A crash also gives -1, but what the tool printed is kept.
    output.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

QProcessEnvironment DisplayEnvironment(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    // Without this, a Wayland desktop's inherited settings could draw Qt windows away from the
    // test display.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

void DieWithParent(QProcess& process, int signal) {
    // Runs in the child between fork and exec, so it must be set before start().
    process.setChildProcessModifier([signal] { prctl(PR_SET_PDEATHSIG, signal); });
}

QStringList MissingTools() {
    QStringList missing;
    // openbox is not listed because only screens with a window manager need it; the fixture checks
    // for it separately.
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xprop", "setxkbmap", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
    return missing;
}
