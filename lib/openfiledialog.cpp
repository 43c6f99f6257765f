#include "lib/openfiledialog.h"

#include "lib/filedialogcolumns.h"
#include "lib/paths.h"
#include "platform/foldernames.h"
#include "platform/shownpaths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString& LastChosenFolder() {
    static QString folder;
    return folder;
}

QString StartFolder() {
    const QString last = LastChosenFolder();
    // A folder removed since it was chosen gives way to the program folder.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return ShownText(ProgramFolder());
}

}  // namespace

QString ChooseFileToOpen(QWidget* parent, const QString& nameFilter) {
    QFileDialog dialog(parent);
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!nameFilter.isEmpty()) dialog.setNameFilter(nameFilter);
    dialog.setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().first();
    LastChosenFolder() = QFileInfo(chosen).absolutePath();
    // A folder 1251 cannot name gets its stand-in now, so that the chosen
    // path, made 1251, still leads to this file.
    FolderName1251(QFile::encodeName(LastChosenFolder()).toStdString());
    return chosen;
}
