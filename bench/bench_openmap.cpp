// Opening maps of 1,000, 10,000 and 100,000 pictures (256 x 256, 24-bit BMP;
// beyond the first 1,000 the files are hard links to those, so the disk stays
// small), side by side in one run:
//   loop    a bare loop on one thread decoding the files with QImage and
//           keeping them all (the floor for decoding everything);
//   eager   every picture decoded on the cores and kept by its tile, as the
//           opening did before pixels were read on demand;
//   opening the program's opening: headers only, the first screenful decoded.
// Time beyond start-up and peak memory for each; then, on the 100,000-picture
// map with the windows shown: time from a jump until the pictures in view are
// painted, frame times while the view scrolls across the map, and one field
// step over all tiles.
//
//   bench_openmap [FOLDER]    (default: a folder under /tmp, kept for reruns)
//   BENCH_ONE_PICTURE=300000 bench_openmap    a map of that many lines naming one picture

#include "benchmaps.h"
#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "map/mapline.h"
#include "picture/picturefile.h"
#include "picture/picturepath.h"
#include "windows/mapview/picturetile.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "lib/textlist.h"
#include "platform/application.h"
#include "platform/executable.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The windows, made as the program makes them.
MapView* mapView = nullptr;
MapEditor* editor = nullptr;

using namespace benchmaps;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string PictureFilePath(const std::string& folder, int i) { return folder + "/img/" + PictureName(i) + ".bmp"; }

const int kCounts[] = {1000, 10000, 100000};

// Each map has a program folder of its own, holding only its pictures: a
// map's folder listing costs what its own pictures cost.
std::string ProgramFolderFor(const std::string& folder, int count) { return folder + "/n" + std::to_string(count); }

// Held as the program holds its own folder, so paths take the same form.
void UseProgramFolderFor(const std::string& folder, int count) {
    HoldExecutablePath(ToUtf8(ProgramFolderFor(folder, count)) + "/zemlevid");
}

void PrepareFolder(const std::string& folder) {
    const std::string distinct = ToUtf8(ProgramFolderFor(folder, kDistinct) + "/img");
    for (int count : kCounts) {
        const std::string program = ProgramFolderFor(folder, count);
        MakePictures(ToUtf8(program + "/img"), count, distinct);
        SaveTextList(MapLines(count), program + "/m" + std::to_string(count) + ".txt");
        SaveTextList({}, program + "/empty.txt");
        SaveTextList({"empty"}, program + "/" + Text1251("Список карт.txt"));
    }
}

struct Measure {
    double Seconds = -1;
    double PeakMb = -1;         // added by what was measured
    double ProcessPeakMb = -1;  // the whole process's peak while it ran
};

void Open(const std::string& name) {
    editor->Controls().MapSelector->setEditText(ToQString(name));
    editor->OpenMap();
    mapView->UpdateScrollRange();
}

// Runs what from an empty map, giving its time and the peak memory it added.
template <typename F>
Measure Measured(F&& what) {
    Open("empty");
    QApplication::processEvents();
    const long before = OwnStatusKb("VmRSS:");
    ResetOwnPeak();
    const auto start = Clock::now();
    what();
    Measure measure;
    measure.Seconds = Seconds(start);
    measure.PeakMb = double(OwnStatusKb("VmHWM:") - before) / 1024.0;
    measure.ProcessPeakMb = double(OwnStatusKb("VmHWM:")) / 1024.0;
    return measure;
}

Measure Loop(const std::string& folder, int count) {
    std::vector<QImage> pictures;
    const std::string program = ProgramFolderFor(folder, count);
    return Measured([&] {
        pictures.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            pictures.emplace_back(QString::fromStdString(ToUtf8(PictureFilePath(program, i))));
    });
}

// The map's pictures all decoded on the cores and kept by their tiles, with
// the list and tiles made as the opening makes them.
Measure Eager(int count) {
    return Measured([&] {
        // Made on the view directly: the editor's own opening is what Opening measures.
        TextList lines;
        LoadTextList(lines, ProgramFolder() + kPathSeparator + std::string("m").append(std::to_string(count)) + ".txt");
        const size_t n = lines.size();
        std::vector<QImage> pictures(n);
        std::atomic<size_t> next{0};
        auto decode = [&] {
            for (size_t i = next++; i < n; i = next++) LoadPictureFile(PicturePath(MapLineName(lines[i])), pictures[i]);
        };
        std::vector<std::thread> workers;
        for (unsigned k = 1; k < std::max(1u, std::thread::hardware_concurrency()); ++k) workers.emplace_back(decode);
        decode();
        for (std::thread& worker : workers) worker.join();
        QListWidget list;
        for (size_t i = 0; i < n; ++i) {
            const std::string& line = lines[i];
            list.addItem(ToQString(MapLineName(line)));
            PictureTile* tile = mapView->AddTile();
            tile->SetLeft(MapLineLeft(line));
            tile->SetTop(MapLineTop(line));
            tile->SetPicture(std::move(pictures[i]));
        }
        mapView->UpdateScrollRange();
    });
}

Measure Opening(int count) {
    const Measure measure = Measured([&] { Open(std::string("m").append(std::to_string(count))); });
    if (int(editor->Tiles().size()) != count || !editor->Tiles().back()->HasPicture())
        std::printf("  opening: pictures missing!\n");
    return measure;
}

// The tiles meeting the visible part have their pixels.
bool ViewComplete() {
    const QRect visible(QPoint(0, 0), mapView->viewport()->size());
    for (const PictureTile* tile : editor->Tiles())
        if (QRect(tile->Left(), tile->Top(), tile->Width(), tile->Height()).intersects(visible) &&
            !tile->PixelsInMemory())
            return false;
    return true;
}

// From a jump to (x, y) until the pictures in view are painted, in ms.
double Jump(int x, int y) {
    const auto start = Clock::now();
    mapView->ScrollTo(x, y);
    while (!ViewComplete()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    mapView->viewport()->repaint();
    return Seconds(start) * 1000;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

std::string Cell(double value, const char* format) {
    if (value < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    Application::SetTitle(Text1251("Землевид. Географическая карта"));
    const std::string folder = argc > 1 ? FromUtf8(argv[1]) : std::string("/tmp/zemlevid-bench-openmap");
    ForceFolders(folder);

    if (const QByteArray lines = qgetenv("BENCH_ONE_PICTURE"); !lines.isEmpty()) {
        // A map of that many lines naming one 64 x 48 picture, all within the
        // first screenful, opened twice: BENCH_ONE_PICTURE=300000
        const int count = lines.toInt();
        const std::string program = folder + "/one" + std::to_string(count);
        ForceFolders(program + "/img");
        if (access(ToUtf8(program + "/img/one.bmp").c_str(), F_OK) != 0) {
            QImage one(64, 48, QImage::Format_RGB888);
            one.fill(Qt::darkGreen);
            one.save(QString::fromStdString(ToUtf8(program + "/img/one.bmp")), "BMP");
        }
        TextList map;
        for (int i = 0; i < count; ++i)
            map.push_back("one|" + std::to_string(i % 8 * 64) + "|" + std::to_string(i / 8 % 8 * 48));
        SaveTextList(map, program + "/one.txt");
        SaveTextList({}, program + "/empty.txt");
        SaveTextList({"one"}, program + "/" + Text1251("Список карт.txt"));
        OverrideExecutablePath(program + "/zemlevid");
        mapView = new MapView;
        editor = new MapEditor(*mapView);
        for (int round = 0; round < 2; ++round) {
            const Measure measure = Measured([&] { Open("one"); });
            size_t inMemory = 0;
            for (const PictureTile* tile : editor->Tiles()) inMemory += tile->PixelsInMemory();
            std::printf("%d lines naming one 64 x 48 picture: opening %.2f s, added %.0f MB, process peak %.0f MB, "
                        "%zu tiles with pixels, cache %.1f MB\n",
                        count, measure.Seconds, measure.PeakMb, measure.ProcessPeakMb, inMemory,
                        double(mapView->PixelCacheBytes()) / (1024.0 * 1024.0));
        }
        return 0;
    }
    // The machine's load, to read the figures by.
    if (std::ifstream load("/proc/loadavg"); load) {
        std::string text;
        std::getline(load, text);
        std::printf("load average at start: %s, %u cores\n", text.c_str(), std::thread::hardware_concurrency());
    }
    std::printf("preparing %d pictures (%d files) in %s ...\n", kCounts[2], kDistinct, ToUtf8(folder).c_str());
    std::fflush(stdout);
    PrepareFolder(folder);
    WarmCache(ToUtf8(ProgramFolderFor(folder, kDistinct) + "/img"));
    UseProgramFolderFor(folder, kCounts[0]);
    mapView = new MapView;
    editor = new MapEditor(*mapView);

    if (const QByteArray only = qgetenv("BENCH_OPEN_ONLY"); !only.isEmpty()) {
        // Openings of one map alone, for a profiler: BENCH_OPEN_ONLY=1000
        UseProgramFolderFor(folder, only.toInt());
        for (int round = 0; round < 5; ++round)
        {
            const Measure measure = Opening(only.toInt());
            std::printf("%s pictures: opening %.3f s, process peak %.0f MB\n", only.constData(), measure.Seconds,
                        measure.ProcessPeakMb);
        }
        return 0;
    }
    if (const QByteArray seconds = qgetenv("BENCH_FAR_CORNER"); !seconds.isEmpty()) {
        // The 100,000-picture map shown scrolled to its far corner, held for
        // a screenshot: BENCH_FAR_CORNER=SECONDS
        UseProgramFolderFor(folder, kCounts[2]);
        Open(std::string("m").append(std::to_string(kCounts[2])));
        mapView->show();
        editor->show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        mapView->ScrollTo(mapView->horizontalScrollBar()->maximum(), mapView->verticalScrollBar()->maximum());
        const auto start = Clock::now();
        while (Seconds(start) < seconds.toDouble()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return 0;
    }
    const double pixelMb = double(kSide) * kSide * 3 / (1024.0 * 1024.0);
    Measure loop[3], eager[3], opening[3];
    // The largest first, while the process is fresh: its peak is the
    // program's own, not what decoding everything for the others left.
    for (int k = 2; k >= 0; --k) {
        const int count = kCounts[k];
        UseProgramFolderFor(folder, count);
        // Decoding everything for 100,000 pictures needs 19 GB: only the
        // opening that reads headers runs there.
        const bool decodeAll = count <= 10000;
        for (int round = 0; round < (count <= 1000 ? 3 : 1); ++round) {
            if (decodeAll) {
                const Measure l = Loop(folder, count);
                const Measure e = Eager(count);
                if (loop[k].Seconds < 0 || l.Seconds < loop[k].Seconds) loop[k] = l;
                if (eager[k].Seconds < 0 || e.Seconds < eager[k].Seconds) eager[k] = e;
            }
            const Measure o = Opening(count);
            if (opening[k].Seconds < 0 || o.Seconds < opening[k].Seconds) opening[k] = o;
            std::printf("  %6d pictures, round %d: opening %.3f s\n", count, round + 1, o.Seconds);
            std::fflush(stdout);
        }
    }
    std::printf("\nopening, best of the rounds (loop: QImage decode-and-keep on one thread; eager: all decoded on the "
                "cores and kept by the tiles; opening: the program's); memory added at peak, MB; proc peak: the "
                "whole process's peak during the opening\n");
    std::printf("%9s | %9s %9s %9s | %8s %8s | %9s %9s %9s | %9s | %s\n", "pictures", "loop s", "eager s",
                "opening s", "open/loop", "open/eagr", "loop MB", "eager MB", "open MB", "proc peak", "pixels MB");
    for (int k = 0; k < 3; ++k) {
        const double toLoop = loop[k].Seconds > 0 ? opening[k].Seconds / loop[k].Seconds : -1;
        const double toEager = eager[k].Seconds > 0 ? opening[k].Seconds / eager[k].Seconds : -1;
        std::printf("%9d | %9s %9s %9s | %8s %8s | %9s %9s %9s | %9s | %.0f\n", kCounts[k],
                    Cell(loop[k].Seconds, "%.3f").c_str(), Cell(eager[k].Seconds, "%.3f").c_str(),
                    Cell(opening[k].Seconds, "%.3f").c_str(), Cell(toLoop, "%.3fx").c_str(),
                    Cell(toEager, "%.3fx").c_str(), Cell(loop[k].PeakMb, "%.0f").c_str(),
                    Cell(eager[k].PeakMb, "%.0f").c_str(), Cell(opening[k].PeakMb, "%.0f").c_str(),
                    Cell(opening[k].ProcessPeakMb, "%.0f").c_str(), kCounts[k] * pixelMb);
    }

    // The 100,000-picture map in shown windows.
    UseProgramFolderFor(folder, kCounts[2]);
    Open(std::string("m").append(std::to_string(kCounts[2])));
    mapView->show();
    editor->show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const int right = mapView->horizontalScrollBar()->maximum();
    const int bottom = mapView->verticalScrollBar()->maximum();
    std::vector<double> jumps;
    jumps.push_back(Jump(right, bottom));  // the far corner first
    std::mt19937 random(15);
    for (int i = 0; i < 30; ++i) jumps.push_back(Jump(int(random() % uint32_t(right + 1)), int(random() % uint32_t(bottom + 1))));
    std::printf("\njump on the 100,000-picture map (view %dx%d) until painted: far corner %.1f ms; 30 random: "
                "median %.1f ms, max %.1f ms\n",
                mapView->viewport()->width(), mapView->viewport()->height(), jumps[0],
                Percentile({jumps.begin() + 1, jumps.end()}, 0.5), *std::max_element(jumps.begin() + 1, jumps.end()));

    // A paint of a still view whose pictures are all in memory.
    {
        mapView->ScrollTo(right / 2, bottom / 2);
        while (!ViewComplete()) QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::vector<double> paints;
        for (int i = 0; i < 100; ++i) {
            const auto start = Clock::now();
            mapView->viewport()->repaint();
            paints.push_back(Seconds(start) * 1000);
        }
        // Of which: a pass over every tile as the paint makes it, to find those near the view.
        const auto start = Clock::now();
        size_t near = 0;
        for (int i = 0; i < 20; ++i)
            for (const PictureTile* tile : editor->Tiles())
                near += tile->HasPicture() && tile->Left() < 2000 && tile->Top() < 2000 && tile->Left() > -2000 &&
                        tile->Top() > -2000;
        std::printf("a paint of the still view: median %.2f ms (a pass over all %zu tiles: %.2f ms, %zu near)\n",
                    Percentile(paints, 0.5), editor->Tiles().size(), Seconds(start) * 1000 / 20, near / 20);
    }
    // Scrolling: a frame is a scroll step, its events and a paint.
    for (const int step : {16, 64, 256}) {
        mapView->ScrollTo(0, 0);
        mapView->viewport()->repaint();
        std::vector<double> frames;
        int incomplete = 0;
        for (int i = 0; i < 400; ++i) {
            const auto start = Clock::now();
            // As the scroll bars move the view.
            mapView->horizontalScrollBar()->setValue(i * step);
            mapView->verticalScrollBar()->setValue(i * step / 2);
            QApplication::processEvents();
            mapView->viewport()->repaint();
            frames.push_back(Seconds(start) * 1000);
            if (!ViewComplete()) ++incomplete;
        }
        std::printf("scrolling %3d px a frame: frame median %.2f ms, 99%% %.2f ms, max %.2f ms; frames with a "
                    "picture still coming %d of %zu\n",
                    step, Percentile(frames, 0.5), Percentile(frames, 0.99),
                    *std::max_element(frames.begin(), frames.end()), incomplete, frames.size());
    }
    std::printf("pixels kept %.0f MB (bound %.0f MB), resident %.0f MB\n", mapView->PixelCacheBytes() / 1048576.0,
                1024.0, OwnStatusKb("VmRSS:") / 1024.0);

    // One field step over every tile.
    editor->Controls().MoveWhat->SetItemIndex(1);
    double step = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        editor->MoveByStep(i % 2 ? 7 : 8);  // left 1, right 1
        mapView->UpdateScrollRange();
        step = std::min(step, Seconds(start));
    }
    std::printf("one field step over %zu tiles: %.3f ms\n", editor->Tiles().size(), step * 1000);

    if (argc > 2) {
        // A look at the far corner: bench_openmap FOLDER SHOT.png
        mapView->ScrollTo(right, bottom);
        for (int i = 0; i < 50 && !ViewComplete(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        mapView->grab().save(QString::fromLocal8Bit(argv[2]));
    }

    Open("empty");
    delete editor;
    delete mapView;
    return 0;
}
