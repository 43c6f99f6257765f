#include "runningprogram.h"

#include "programfolder.h"
#include "tools.h"

#include <QDir>
#include <QFile>

RunningProgram::RunningProgram(const ProgramFolder& folder, const QString& display) {
    QProcessEnvironment environment = DisplayEnvironment(display);
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    process_.setProcessEnvironment(environment);
    // Into a file: nobody reads a pipe while the test waits, and a full one
    // would stop the program.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(runtime_.path() + "/output.txt");
    // Started from elsewhere: the program must find its files by its own path.
    process_.setWorkingDirectory(QDir::tempPath());
    DieWithParent(process_);
    process_.start(folder.Executable(), {});
    process_.waitForStarted(10000);
}

RunningProgram::~RunningProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

bool RunningProgram::Running() {
    // Without an event loop QProcess learns of an exit only in a wait.
    process_.waitForFinished(0);
    return process_.state() == QProcess::Running;
}

std::optional<int> RunningProgram::WaitForExit(int timeoutMs) {
    if (!process_.waitForFinished(timeoutMs) && process_.state() != QProcess::NotRunning) return std::nullopt;
    if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_.exitCode();
}

QString RunningProgram::Output() const {
    QFile file(runtime_.path() + "/output.txt");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
