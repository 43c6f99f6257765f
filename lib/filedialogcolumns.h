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
