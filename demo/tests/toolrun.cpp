/*
 * Starts a program, waits for it and turns its exit status and two output streams into one
 * ToolRun, so a test can compare plain values. The other functions prepare what a run needs and
 * read back the files it left.
 */
#include "toolrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cstdlib>

ToolRun RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    // A program that does not start, or is still running after 120 seconds, comes back with
    // ExitCode at its default -1 and the reason in Errors.
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        run.Errors = QStringLiteral("did not run: ") + process.errorString();
        return run;
    }
    // A crash also gives -1, but then Output and Errors hold what the program itself printed.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment NoDisplayEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

QString BuiltFile(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? QString::fromLocal8Bit(value) : QString();
}

void WriteWorldPicture(const QString& path) {
    QImage picture(720, 360, QImage::Format_RGB32);
    // Red and green wrap at 256, and blue mixes both axes: in row 10, columns 44 and 300 share red
    // 44 and green 10 but get blue 24 and 110.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 3 + y) % 256));
    picture.save(path, "PNG");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadAll(path);
    }
    return files;
}
