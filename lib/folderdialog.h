#pragma once
// A dialog that asks for a folder to write into (Qt's own, in Russian, with
// «Создать папку»): an existing folder, or the name of a new one typed in
// an existing folder (made by whoever writes there). It starts where the
// last folder chosen in it during this run lies, at first in the home folder.

#include <QString>

class QWidget;

// The chosen folder's full path, or an empty text when the dialog was cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption);
