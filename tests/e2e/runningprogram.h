#pragma once
// The program started from its folder on the test screen, as a user starts
// it: no arguments, any working folder. Killed when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>

class ProgramFolder;

class RunningProgram {
public:
    RunningProgram(const ProgramFolder& folder, const QString& display);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return process_.processId() > 0; }
    bool Running();
    // Waits up to timeoutMs for the program to end; its exit code when it
    // ended by itself, none when it runs on or crashed.
    std::optional<int> WaitForExit(int timeoutMs);
    long long Pid() const { return process_.processId(); }
    // What it printed so far, for a failure report.
    QString Output() const;

private:
    QTemporaryDir runtime_;  // XDG_RUNTIME_DIR, which Qt wants
    QProcess process_;
};
