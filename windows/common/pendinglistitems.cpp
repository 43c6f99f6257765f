#include "windows/common/pendinglistitems.h"

#include <QListWidget>

PendingListItems::~PendingListItems() {
    try {
        AddNow();
    } catch (...) {
        // Nothing more can be done while unwinding.
    }
}

void PendingListItems::AddNow() {
    if (pending_.isEmpty()) return;
    list_->addItems(pending_);
    pending_.clear();
}
