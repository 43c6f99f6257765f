#pragma once
// The open-file dialog of the library and the program windows. It starts in
// the folder last chosen in it during this run, at first in the program
// folder: never in whatever folder a file look-up happened to leave current.

#include <QString>

class QWidget;

// The chosen file's full path, or an empty text when the dialog was cancelled.
// nameFilter in QFileDialog's notation; empty for every file.
QString ChooseFileToOpen(QWidget* parent, const QString& nameFilter = {});
