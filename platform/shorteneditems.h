#pragma once
// Shows each item of a list or combo box with its text shortened as the
// message boxes shorten theirs (BoxText). The items keep their whole texts:
// only what is drawn and measured is short, since laying out one item of
// megabytes takes a list many seconds.

#include <QStyledItemDelegate>

class ShortenedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
