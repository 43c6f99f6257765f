#pragma once
// «Сохранить для веба...»: the open map written as a web tile pyramid with
// its viewer page (what `zemlevid --tiles` writes), into a folder the person
// chooses. The map is taken as the view shows it: moves not saved yet
// included. The pyramid is made on threads of its own with a progress
// window that Esc or «Отмена» stops (a stopped run leaves no folder), and
// the end is told: where it went and the pictures that could not be read.
// A folder that holds anything but an old pyramid of ours is refused.

#include <QString>

class MapModel;
class QWidget;

// Asks for the folder, then writes.
void SaveMapForWeb(const MapModel& map, QWidget* parent);
// Writes into folder (an absolute path), telling the outcome in a box.
void WriteMapForWeb(const MapModel& map, const QString& folder, QWidget* parent);
