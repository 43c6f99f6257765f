/*
 * Lets the user pick a picture in a file dialog and turns the chosen path into the short name that
 * map lines hold. InputPictureName shows a text prompt with an extra button; the button runs
 * Browse, which opens the dialog and hands the choice to ShortPictureName. That either yields a
 * name, which goes into the prompt's field, or a reason, which goes into a message box while the
 * field keeps its text.
 */
#include "lib/picturenameprompt.h"

#include "lib/filedialogcolumns.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/openfiledialog.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

// The picture folder as it is on disk, whatever its letter case; empty
// when there is none yet.
QString PictureFolderOnDisk() {
    const QDir program(ShownText(ProgramFolder()));
    // Hidden folders are listed too. The first name that matches wins, should the disk hold
    // several that differ only in case.
    for (const QString& name : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (name.compare(QStringLiteral("img"), Qt::CaseInsensitive) == 0)
            return QFileInfo(program.filePath(name)).canonicalFilePath();
    return {};
}

QString ChooseFileToSave(QWidget* parent) {
    QFileDialog dialog(parent);
    PrepareFileDialog(dialog);
    // Replacing is asked about by the save itself, by the picture's name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Картинки (*.bmp)"));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    const QString folder = PictureFolderOnDisk();
    // Without a picture folder the dialog starts in the program folder, though ShortPictureName
    // then refuses whatever is chosen.
    dialog.setDirectory(folder.isEmpty() ? ShownText(ProgramFolder()) : folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void Browse(QPushButton* sender, PictureBrowse browse) {
    QWidget* parent = sender ? sender->window() : nullptr;
    const QString chosen = browse == PictureBrowse::Save ? ChooseFileToSave(parent) : ChooseFileToOpen(parent);
    if (chosen.isEmpty()) return;
    std::string name;
    std::string why;
    if (ShortPictureName(chosen, name, why))
        SetFirstInputField(name);
    else
        MessageOk(Text1251("Выбор картинки"), why);
}

}  // namespace

bool ShortPictureName(const QString& chosen, std::string& name, std::string& why) {
    const QString folder = PictureFolderOnDisk();
    const QFileInfo file(chosen);
    // A file to be saved need not exist yet: its folder must.
    const QString fileFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // Both sides are canonical, so symbolic links in either path don't upset the comparison. With
    // the folder /p/img, /p/img/a/b.bmp gives a/b.bmp and /p/x.bmp gives ../x.bmp.
    const QString relative =
        folder.isEmpty() || fileFolder.isEmpty() ? QString() : QDir(folder).relativeFilePath(fileFolder + "/" + file.fileName());
    // Empty means that one of the two folders could not be resolved. An absolute result comes up
    // on Windows when the file is on another drive, where no relative path exists.
    if (relative.isEmpty() || relative.startsWith(QStringLiteral("../")) || relative == QStringLiteral("..") ||
        QDir::isAbsolutePath(relative)) {
        why = Text1251("Карты берут картинки только из папки картинок:\n") +
              FromQString(folder.isEmpty() ? ShownText(ProgramFolder() + "/img") : folder) +
              Text1251("\nВыбранный файл лежит вне её:\n") + FromQString(chosen);
        return false;
    }
    if (!relative.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) {
        why = Text1251("Карты берут картинки только в формате BMP (*.bmp):\n") + FromQString(chosen);
        return false;
    }
    // The check above guarantees the four letters of the extension: a/b.bmp becomes a/b, then a\b.
    QString shortName = relative.chopped(4);
    shortName.replace(QLatin1Char('/'), QLatin1Char('\\'));
    name = FromQString(shortName);
    return true;
}

std::string InputPictureName(const std::string& caption, const std::string& prompt, PictureBrowse browse) {
    TextLines result;
    InputDialog(caption, {prompt}, {""}, {}, {}, {Text1251("Обзор...")},
                {[browse](QPushButton* sender) { Browse(sender, browse); }}, result);
    return GetTextLine(result, 0);
}
