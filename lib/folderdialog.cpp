#include "lib/folderdialog.h"

#include "lib/filedialogcolumns.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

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

// Qt's folder dialog takes only folders that exist; a name typed for a new
// folder in an existing one is what a person means to be made, so it is
// taken too (the writer makes it).
class FolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QString Chosen() const {
        if (!typedNew_.isEmpty()) return typedNew_;
        return selectedFiles().isEmpty() ? QString() : QDir::cleanPath(selectedFiles().first());
    }

    void accept() override {
        const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text().trimmed() : QString();
        if (!typed.isEmpty()) {
            const QFileInfo info(QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed));
            if (!info.exists() && !info.isSymLink() && QFileInfo(info.absolutePath()).isDir()) {
                typedNew_ = QDir::cleanPath(info.absoluteFilePath());
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString typedNew_;
};

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& caption) {
    FolderDialog dialog(parent, caption);
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted) return {};
    const QString chosen = dialog.Chosen();
    if (chosen.isEmpty()) return {};
    LastChosenFolder() = chosen;
    return chosen;
}
