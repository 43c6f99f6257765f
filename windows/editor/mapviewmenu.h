#pragma once
// The map view's menu (the right button): the alignment commands, each with
// its key and a line saying what it does.

#include <QPoint>
#include <functional>

class QWidget;

struct MapViewMenuCommands {
    std::function<void()> AlignPicture;  // null: no picture to align, the item greyed
    std::function<void()> AlignWholeMap;
};

// The keys the editor gives these commands, as the menu shows them.
extern const char* const kAlignPictureKeys;
extern const char* const kAlignWholeMapKeys;

// Shows the menu at globalPoint until an item is chosen or it is closed,
// then runs what was chosen.
void ShowMapViewMenu(QWidget* parent, QPoint globalPoint, const MapViewMenuCommands& commands);
