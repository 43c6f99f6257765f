#pragma once
// The X tools the real-window checks drive: Xvfb, setxkbmap, xprop, xdotool,
// xwininfo and ImageMagick's import.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>

struct ToolOutput {
    int ExitCode = -1;  // -1: did not start or did not finish in time
    QByteArray Out;
    QByteArray Err;
};

// Runs a tool against display and waits for it, at most timeoutMs.
ToolOutput RunTool(const QString& program, const QStringList& arguments, const QString& display,
                   int timeoutMs = 10000);

// The inherited environment pointed at display, with Qt on X11.
QProcessEnvironment DisplayEnvironment(const QString& display);

// Makes a started child get signal when the test dies, so nothing is left
// behind when a test is killed. Xvfb wants SIGTERM to remove its lock file.
void DieWithParent(QProcess& process, int signal = SIGKILL);

// The tools that are needed but not installed.
QStringList MissingTools();
