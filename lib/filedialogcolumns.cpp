#include "lib/filedialogcolumns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {
// The file list's columns: name, size, kind, date modified.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

// "1 байт", "3 байта", "12 байт", "22 байта"; larger sizes in КБ, МБ, ГБ, ТБ, as a
// Russian desktop writes them (Qt's own wording gets the plural wrong).
QString SizeText(qint64 bytes) {
    if (bytes < 1024) {
        const qint64 last = bytes % 10, lastTwo = bytes % 100;
        const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
        return QStringLiteral("%1 %2").arg(bytes).arg(few ? QStringLiteral("байта") : QStringLiteral("байт"));
    }
    static const char* const kUnits[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    return Russian().toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') + QString::fromUtf8(kUnits[unit]);
}

// What Qt writes itself for a file that is neither a plain file nor a folder.
QString OtherKind(const QFileInfo& file) {
    if (file.isDir()) return QStringLiteral("Папка");
    return file.isSymLink() ? QStringLiteral("Ссылка") : QStringLiteral("Неизвестно");
}
}  // namespace

QVariant RussianFileColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == kNameColumn)
        return QIdentityProxyModel::data(index, role);
    const QFileInfo file = files->fileInfo(mapToSource(index));
    switch (index.column()) {
        case kSizeColumn:
            return file.isFile() ? SizeText(file.size()) : QString();
        case kKindColumn:
            // A plain file's kind comes from the MIME database, in the
            // program's language already.
            return file.isFile() ? QIdentityProxyModel::data(index, role) : QVariant(OtherKind(file));
        case kDateColumn: {
            const QDateTime modified = file.lastModified();
            return modified.isValid() ? Russian().toString(modified, QLocale::ShortFormat) : QString();
        }
        default: return QIdentityProxyModel::data(index, role);
    }
}

void FitFileColumns(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    for (int column : {kSizeColumn, kKindColumn, kDateColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void PrepareFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianFileColumns);
    FitFileColumns(dialog);
    dialog.resize(760, 440);
}
