#pragma once
// The open-file dialog's columns in Russian whatever the system's language.
// Qt's file list writes sizes and dates in the system's locale, not the
// program's, and a folder's kind as a fixed English word; this model, put
// between the list and the dialog, says them as the rest of the program does.

#include <QIdentityProxyModel>

class QFileDialog;

class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
};

// Gives the dialog's detail list room for every column: the name takes what
// the others leave, they take what their texts need.
void FitFileColumns(QFileDialog& dialog);

// Qt's own dialog on every desktop, so that it speaks Russian, with our
// columns (it owns them from here) fitted, wide enough for a long name
// beside the size, kind and date: every file and folder dialog of ours.
void PrepareFileDialog(QFileDialog& dialog);
