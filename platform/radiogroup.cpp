#include "platform/radiogroup.h"

#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    for (const QString& text : items) items_.push_back(new QRadioButton(text, this));
}

int RadioGroup::ItemIndex() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return int(i);
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < int(items_.size())) items_[size_t(index)]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    if (items_.empty()) return;
    const int top = 14;  // below the caption
    const int rowHeight = (height() - top - 2) / int(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(6, top + int(i) * rowHeight, width() - 8, rowHeight);
}
