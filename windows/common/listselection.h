#pragma once
// The index of the item selected in a list box, -1 when none is: what the
// commands that work on "the selected picture" go by.

class QListWidget;

int SelectedIndex(const QListWidget* list);
