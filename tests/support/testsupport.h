#pragma once
// Shared helpers for the tests: temporary program folders, driving modal
// dialogs, files as bytes, another process.

#include "support/modalwatch.h"

#include <QString>
#include <QTemporaryDir>
#include <string>

// A temporary folder that the program takes as its own folder while the
// object lives.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    const std::string& Path() const { return path_; }  // 1251
    std::string File(const std::string& name1251) const { return path_ + "/" + name1251; }

private:
    QTemporaryDir dir_;
    std::string path_;
};

std::string ReadBytes(const std::string& path1251);
void WriteBytes(const std::string& path1251, const std::string& bytes);
bool Exists(const std::string& path1251);

class MapView;
class MapEditor;
class PictureCutter;

// Creates the map view, the editor and the picture cutter as the program
// entry does (the editor's creation runs start-up), and destroys them again.
void StartProgramWindows();
void StopProgramWindows();
// The windows StartProgramWindows made; none before it or after StopProgramWindows.
MapView* ProgramView();
MapEditor* ProgramEditor();
PictureCutter* ProgramCutter();

// Path of the helper program the tests start as another process.
std::string HelperProcessPath();
