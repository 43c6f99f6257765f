// Dragging with the mouse on a map of 100,000 pictures (16 x 16, one file):
// the time of one pointer movement, from the mouse event until the map view
// has painted, when the drag moves one picture and when it moves the field.
//
//   QT_QPA_PLATFORM=offscreen bench_mousedrag

#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/executable.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The windows, made as the program makes them.
MapView* mapView = nullptr;
MapEditor* editor = nullptr;

constexpr int kPictures = 100000;
constexpr int kColumns = 400;
constexpr int kMoves = 200;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QWidget* view = mapView->viewport();
    QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Median and worst of kMoves movements of a drag that starts at from.
void Drag(const char* what, QPoint from) {
    SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    std::vector<double> times;
    for (int i = 1; i <= kMoves; ++i) {
        const auto start = Clock::now();
        SendMouse(QEvent::MouseMove, from + QPoint(i % 50, i % 30), Qt::LeftButton);
        mapView->viewport()->repaint();
        times.push_back(Milliseconds(start));
    }
    SendMouse(QEvent::MouseButtonRelease, from + QPoint(kMoves % 50, kMoves % 30), Qt::NoButton);
    QApplication::processEvents();
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %.2f ms, worst %.2f ms\n", what, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::string path = FromQString(folder.path());
    ForceFolders(path + "/img");
    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    picture.save(folder.path() + "/img/p.bmp", "BMP");
    TextList lines;
    for (int i = 0; i < kPictures; ++i)
        lines.push_back("p|" + std::to_string(20 * (i % kColumns)) + "|" + std::to_string(20 * (i / kColumns)));
    SaveTextList(lines, path + "/m.txt");
    SaveTextList({"m"}, path + "/" + Text1251("Список карт.txt"));
    OverrideExecutablePath(path + "/zemlevid");

    const auto opening = Clock::now();
    mapView = new MapView;
    editor = new MapEditor(*mapView);
    mapView->resize(800, 600);
    mapView->show();
    QApplication::processEvents();
    std::printf("%d pictures opened and shown in %.0f ms\n", int(editor->Tiles().size()), Milliseconds(opening));

    editor->Controls().MoveWhat->SetItemIndex(0);
    Drag("a picture dragged:", QPoint(25, 25));
    editor->Controls().MoveWhat->SetItemIndex(1);
    Drag("the field dragged:", QPoint(25, 25));

    delete editor;
    delete mapView;
    return 0;
}
