#pragma once
// Items for a list gathered and added in one go: a map of many lines fills
// its list with one insertion, not one per line. Whatever the user may see
// (a message box, the end of the filling) must come after AddNow, so the
// list is in step with what was placed by then.

#include <QStringList>

class QListWidget;

class PendingListItems {
public:
    explicit PendingListItems(QListWidget* list) : list_(list) {}
    // Adds what is still pending.
    ~PendingListItems();
    PendingListItems(const PendingListItems&) = delete;
    PendingListItems& operator=(const PendingListItems&) = delete;

    void Add(QString text) { pending_.push_back(std::move(text)); }
    // Adds the pending items to the end of the list now.
    void AddNow();

private:
    QListWidget* list_;
    QStringList pending_;
};
