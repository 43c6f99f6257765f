// The map view zoomed out, side by side in one run, on a shown window (run
// it on a display, Xvfb for instance):
//   loop     a bare loop on one thread decoding the 1,000 distinct pictures
//            (256 x 256, 24-bit BMP) with QImage and keeping them all;
//   cold     the view at its whole-map zoom (Ctrl+9) on an empty reduced
//            store, from the key until no place shows its waiting box;
//   warm     the same in a new view on the store the cold run left (what the
//            program's second run meets);
//   step     one zoom step (out, then back in) with the whole map in view,
//            painted, once every picture is in.
// For 1,000 pictures and for 100,000 (hard links to the 1,000 files, 100 to
// a row), with peak memory.
//
//   bench_zoom [FOLDER]    (default: a folder under /tmp, kept for reruns)

#include "benchmaps.h"
#include "windows/mapview/mapview.h"
#include "picture/mapzoom.h"
#include "windows/mapview/picturetile.h"
#include "lib/paths.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchmaps;

// The box a place shows while its pixels are on their way.
const QRgb kBox = qRgb(200, 200, 200);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string CountFolder(const std::string& folder, int count) { return folder + "/n" + std::to_string(count); }

std::string PicturePath(const std::string& folder, int count, int i) {
    return PictureFile(CountFolder(folder, count), i);
}

// Pictures that never hold the box's grey.
void MakePictures(const std::string& folder, int count) {
    benchmaps::MakePictures(CountFolder(folder, count), count, CountFolder(folder, kDistinct), Pattern::NeverGrey);
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

bool AnyBox(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((line[x] & 0xffffff) == (kBox & 0xffffff)) return true;
    }
    return false;
}

// Paints and lets the pictures come until no place shows its box; the time since start.
double UntilFilledIn(MapView& view, Clock::time_point start) {
    view.viewport()->repaint();
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!AnyBox(view.viewport()->grab().toImage())) break;
        if (Seconds(start) > 600) {
            std::printf("  (gave up after 600 s)\n");
            break;
        }
    }
    return Seconds(start);
}

struct Figures {
    double Filled = 0;
    double Step = 0;
};

// One view of the map: whole-map zoom, then waits until every place is filled in.
Figures WholeMap(const std::string& folder, int count) {
    MapView view;
    view.setGeometry(0, 0, 1024, 768);
    for (int i = 0; i < count; ++i) {
        PictureTile* tile = view.AddTile();
        tile->SetLeft((i % kColumns) * kSide);
        tile->SetTop((i / kColumns) * kSide);
        tile->SetFilePicture(PicturePath(folder, count, i), kSide, kSide);
    }
    view.show();
    QApplication::processEvents();
    Figures figures;
    const auto start = Clock::now();
    view.ZoomWholeMap();
    figures.Filled = UntilFilledIn(view, start);
    // A step out and back in, each painted, once both zooms have their
    // pictures in (a person steps back and forth over a map seen before).
    view.ZoomOut();
    UntilFilledIn(view, Clock::now());
    view.ZoomWholeMap();
    UntilFilledIn(view, Clock::now());
    constexpr int kSteps = 5;
    const auto steps = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        view.ZoomOut();
        view.viewport()->repaint();
        view.ZoomWholeMap();
        view.viewport()->repaint();
    }
    figures.Step = Seconds(steps) / (2 * kSteps);
    QThreadPool::globalInstance()->waitForDone();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp/bench-zoom";
    const std::string cache = folder + "/cache";
    MakePictures(folder, kDistinct);
    MakePictures(folder, 100000);
    // The reduced store of this run only.
    QDir(QString::fromStdString(cache)).removeRecursively();
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache));

    const double loop = DecodeLoop(CountFolder(folder, kDistinct));
    std::printf("decode loop, %d pictures: %.3f s\n", kDistinct, loop);
    for (const int count : {kDistinct, 100000}) {
        const Figures cold = WholeMap(folder, count);
        const Figures warm = WholeMap(folder, count);
        std::printf("%6d pictures: whole map filled in cold %.3f s (%.2f x loop), warm %.3f s (%.2f x loop); "
                    "zoom step painted %.1f ms; peak %ld MB\n",
                    count, cold.Filled, cold.Filled / loop, warm.Filled, warm.Filled / loop, warm.Step * 1000,
                    PeakKilobytes() / 1024);
    }
    return 0;
}
