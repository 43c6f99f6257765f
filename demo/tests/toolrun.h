#pragma once
// What the tests of the demo tool and the installer share: running a command
// line tool as a user would, a small world picture, files as bytes.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <map>

struct ToolRun {
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// Runs the program to its end in the given environment.
ToolRun RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);

// The test's own environment without any display, as on a server or over ssh.
QProcessEnvironment NoDisplayEnvironment();

// Paths of what the build made, from the environment CTest sets.
QString BuiltFile(const char* variable);

// A 720 x 360 picture with a different colour in every place, in PNG.
void WriteWorldPicture(const QString& path);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// Every file under the folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder);
