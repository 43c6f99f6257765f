#include "windows/common/listselection.h"

#include <QListWidget>

int SelectedIndex(const QListWidget* list) {
    // A current item that is not selected (after clearing, say) is no selection.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}
