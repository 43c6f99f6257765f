#pragma once
// The map view's menu (the right button): the alignment commands, the snap
// on drop switch and the map written for the web, each with its key and a
// line saying what it does.

#include <QPoint>
#include <functional>

class QWidget;

struct MapViewMenuCommands {
    std::function<void()> AlignPicture;  // null: no picture to align, the item greyed
    std::function<void()> AlignWholeMap;
    // The switch «Подгонять при отпускании»: as it stands, and what turns it.
    bool SnapOnDrop = false;
    std::function<void(bool on)> SetSnapOnDrop;
    std::function<void()> SaveForWeb;  // null: no map to write, the item greyed
};

// The keys the editor gives these commands, as the menu shows them.
extern const char* const kAlignPictureKeys;
extern const char* const kAlignWholeMapKeys;
extern const char* const kSnapOnDropKeys;
extern const char* const kSaveForWebKeys;

// Shows the menu at globalPoint until an item is chosen or it is closed,
// then runs what was chosen.
void ShowMapViewMenu(QWidget* parent, QPoint globalPoint, const MapViewMenuCommands& commands);
