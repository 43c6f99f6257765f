/*
 * Lets the base class fill the option from the model, then shortens only that copy.
 */
#include "platform/shorteneditems.h"

#include "platform/boxtext.h"

void ShortenedItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = BoxText(option->text);
}
