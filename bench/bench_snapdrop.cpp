// Snapping on drop: the time from letting go of a dragged 512² piece with
// four neighbours (left and right overlapping by 30 px, above and below
// edge to edge, cut from the demo's Blue Marble enlarged twice, each with a
// scanner's grain) until it stands aligned and the map view has painted,
// in the editor's own windows as the program makes them. Side by side in
// the same run: the same drop with the switch off (the drop alone), the
// alignment engine alone for that piece, and FFTW's phase correlation of
// two 512² pictures alone (what a fast library's one step costs). Then the
// same drop on the same pieces among 10,000 other pictures.
//
//   QT_QPA_PLATFORM=offscreen bench_snapdrop

#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "align/alignment.h"
#include "align/phasecorrelation.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/executable.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kSource = "/usr/share/xplanet/images/earth.jpg";
constexpr int kSide = 512;
constexpr int kOverlap = 30;
constexpr int kRounds = 25;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A piece as a scanner gives it: brightness a little off, grain.
QImage Scanned(const QImage& source, QPoint at, std::mt19937& random) {
    std::uniform_real_distribution<double> gain(0.95, 1.05);
    std::normal_distribution<double> grain(0.0, 2.0);
    const double g = gain(random);
    QImage piece(kSide, kSide, QImage::Format_RGB888);
    for (int y = 0; y < kSide; ++y) {
        uchar* line = piece.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const QRgb p = source.pixel(at.x() + x, at.y() + y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int k = 0; k < 3; ++k) line[3 * x + k] = uchar(std::clamp(std::lround(c[k] * g + grain(random)), 0L, 255L));
        }
    }
    return piece;
}

struct Times {
    double Median = 0, Worst = 0;
    int Home = 0;  // drops that ended exactly home
};

Times Summary(std::vector<double> times, int home) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), home};
}

void SendMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Drags the middle piece (row 0) off its place by up to 20 px a round and
// times the release until the view has painted; undo puts it back.
Times Drops(MapView& mapView, MapEditor& editor, bool snap, QPoint home) {
    editor.SetSnapOnDrop(snap);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> off(-20, 20);
    std::vector<double> times;
    int cameHome = 0;
    QWidget* view = mapView.viewport();
    for (int round = 0; round < kRounds; ++round) {
        const QPoint by(off(random) | 1, off(random) | 1);  // never 0: a drop that moves
        // Tiles stand at client points of the view, as the pictures' controls did.
        const QPoint from(editor.Tiles()[0]->Left() + kSide / 2, editor.Tiles()[0]->Top() + kSide / 2);
        SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) SendMouse(view, QEvent::MouseMove, from + by * step / 4, Qt::LeftButton);
        QApplication::processEvents();
        const auto start = Clock::now();
        SendMouse(view, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
        view->repaint();
        times.push_back(Milliseconds(start));
        if (getenv("SNAP_DEBUG"))
            std::printf("from %d,%d by %d,%d tile %d,%d scroll %d,%d at %d,%d\n", from.x(), from.y(), by.x(), by.y(),
                        editor.Tiles()[0]->Left(), editor.Tiles()[0]->Top(), mapView.HorzScrollPosition(),
                        mapView.VertScrollPosition(), editor.Map().Position(0).x(), editor.Map().Position(0).y());
        if (editor.Map().Position(0) == home) ++cameHome;
        while (editor.History().CanUndo()) editor.UndoChange();
        QApplication::processEvents();
    }
    return Summary(times, cameHome);
}

GreyImage GreyOf(const QImage& picture) {
    GreyImage grey;
    grey.Area = Box::At({}, picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) grey.Pixels.push_back(float(qGray(picture.pixel(x, y))));
    return grey;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QImage source(kSource);
    if (source.isNull()) {
        std::fprintf(stderr, "%s is missing (Debian's xplanet-images)\n", kSource);
        return 1;
    }
    source = source.scaled(source.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB32);
    QTemporaryDir folder;
    const std::string path = FromQString(folder.path());
    ForceFolders(path + "/img");
    std::mt19937 random(5);
    // Over Europe and Africa: land on every side.
    const QPoint home(1800, 600);
    const QPoint neighbours[] = {{-(kSide - kOverlap), 0}, {kSide - kOverlap, 0}, {0, -kSide}, {0, kSide}};
    std::vector<std::string> files;
    std::vector<QPoint> places{home};
    for (const QPoint& n : neighbours) places.push_back(home + n);
    TextList lines;
    for (size_t i = 0; i < places.size(); ++i) {
        const std::string name = "n" + std::to_string(i);
        Scanned(source, places[i], random).save(QString::fromStdString(ToUtf8(path + "/img/" + name + ".bmp")), "BMP");
        files.push_back(ToUtf8(path + "/img/" + name + ".bmp"));
        lines.push_back(name + "|" + std::to_string(places[i].x()) + "|" + std::to_string(places[i].y()));
    }
    SaveTextList(lines, path + "/five.txt");
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::darkGreen);
    small.save(folder.path() + "/img/s.bmp", "BMP");
    for (int i = 0; i < 10000; ++i)
        lines.push_back("s|" + std::to_string(6000 + 20 * (i % 100)) + "|" + std::to_string(20 * (i / 100)));
    SaveTextList(lines, path + "/many.txt");
    SaveTextList({"five", "many"}, path + "/" + Text1251("Список карт.txt"));
    OverrideExecutablePath(path + "/zemlevid");

    // The baselines: FFTW's phase correlation alone, and the engine alone.
    {
        const GreyImage a = GreyOf(source.copy(home.x(), home.y(), kSide, kSide));
        const GreyImage b = GreyOf(source.copy(home.x() + 7, home.y() + 3, kSide, kSide));
        PhaseCorrelate(a, b, 1);
        std::vector<double> times;
        for (int i = 0; i < kRounds; ++i) {
            const auto start = Clock::now();
            PhaseCorrelate(a, b, 1);
            times.push_back(Milliseconds(start));
        }
        const Times t = Summary(times, 0);
        std::printf("FFTW's phase correlation alone, two 512² pictures: median %.1f ms, worst %.1f ms\n", t.Median,
                    t.Worst);
        std::vector<AlignPiece> pieces;
        for (size_t i = 0; i < places.size(); ++i) pieces.push_back({files[i], places[i].x(), places[i].y(), kSide, kSide});
        std::uniform_int_distribution<int> off(-20, 20);
        times.clear();
        int cameHome = 0;
        for (int i = 0; i < kRounds; ++i) {
            pieces[0].X = home.x() + (off(random) | 1);
            pieces[0].Y = home.y() + (off(random) | 1);
            const auto start = Clock::now();
            const AlignedPiece placed = AlignToNeighbours(pieces, 0, AlignOptions{});
            times.push_back(Milliseconds(start));
            if (placed.X == home.x() && placed.Y == home.y()) ++cameHome;
        }
        const Times e = Summary(times, cameHome);
        std::printf("the alignment engine alone, the piece and 4 neighbours: median %.1f ms, worst %.1f ms "
                    "(%d of %d home)\n", e.Median, e.Worst, e.Home, kRounds);
    }

    auto* mapView = new MapView;
    auto* editor = new MapEditor(*mapView);
    mapView->resize(1000, 700);
    mapView->show();
    QApplication::processEvents();
    editor->Controls().MoveWhat->SetItemIndex(0);
    for (const char* map : {"five", "many"}) {
        editor->Controls().MapSelector->setEditText(QString::fromLatin1(map));
        editor->OpenMap();
        mapView->ScrollTo(home.x() - 200, home.y() - 100);
        QApplication::processEvents();
        const Times off = Drops(*mapView, *editor, false, home);
        const Times on = Drops(*mapView, *editor, true, home);
        std::printf("%zu pictures: release to painted, switch off: median %.1f ms, worst %.1f ms; "
                    "snapping: median %.1f ms, worst %.1f ms (%d of %d home)\n",
                    editor->Tiles().size(), off.Median, off.Worst, on.Median, on.Worst, on.Home, kRounds);
    }
    delete editor;
    delete mapView;
    return 0;
}
