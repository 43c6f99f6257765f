#include "lib/folderdialog.h"

#include "lib/filedialogcolumns.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

constexpr QSize kDialogSize(760, 440);

QString& LastChosenFolder() {
    static QString folder;
    return folder;
}

QString StartFolder() {
    // Beside the last one: a new pyramid usually goes next to the previous.
    const QString last = LastChosenFolder();
    const QString parent = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
    if (!parent.isEmpty() && QFileInfo(parent).isDir()) return parent;
    return QDir::homePath();
}

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent, caption);
    // Qt's own dialog on every desktop, so that it speaks Russian and takes our columns.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianFileColumns);
    FitFileColumns(dialog);
    dialog.resize(kDialogSize);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = QDir::cleanPath(dialog.selectedFiles().first());
    LastChosenFolder() = chosen;
    return chosen;
}
