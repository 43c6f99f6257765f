#include "lib/openfiledialog.h"

#include "lib/paths.h"
#include "platform/text1251.h"

#include <QDir>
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
    return ToQString(ProgramFolder());
}

}  // namespace

QString ChooseFileToOpen(QWidget* parent, const QString& nameFilter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!nameFilter.isEmpty()) dialog.setNameFilter(nameFilter);
    dialog.setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().first();
    LastChosenFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}
