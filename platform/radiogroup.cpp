/*
 * Builds one radio button per item and keeps the pointers in item order, so a position in the
 * vector is the index callers use. The buttons are children of the box, which deletes them and
 * makes them exclude one another.
 */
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
    // An index out of range, -1 included, leaves the present choice as it is.
    if (index >= 0 && index < int(items_.size())) items_[size_t(index)]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    if (items_.empty()) return;
    // Inside the frame and below the caption, as the style draws them.
    const QRect inside = contentsRect().adjusted(4, 0, -1, 0);
    const int count = int(items_.size());
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing spreads the remainder and leaves no gaps: three items in a
        // height of 100 start at 0, 33 and 66, and the last ends at 100.
        const int top = inside.top() + inside.height() * i / count;
        const int bottom = inside.top() + inside.height() * (i + 1) / count;
        items_[size_t(i)]->setGeometry(inside.left(), top, inside.width(), bottom - top);
    }
}
