// Arbitrary bytes as a map file, opened by the real open command of the map
// editor on an offscreen application, message boxes answered by a sink. The
// one error an opening may end with is a coordinate beyond 64 bits; whatever
// happens, picture list, map lines and tiles stay in step, and a map not read
// whole is told and guarded.
#include "fuzztarget.h"

#include "windows/mapview/mapview.h"
#include "windows/editor/mapeditor.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/application.h"
#include "platform/executable.h"
#include "platform/guarded.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The windows, made as the program makes them.
MapView* mapView = nullptr;
MapEditor* editor = nullptr;

std::string g_mapPath;
std::vector<std::string> g_boxes;
std::vector<std::string> g_errors;

void StartProgram(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the windows live until the process ends, as in the program.
    new QApplication(*argc, *argv);
    Application::InitialisePlatform();
    Application::SetTitle("Fuzz");
    const std::string folder = FuzzScratchFolder();
    OverrideExecutablePath(folder + "/zemlevid");
    // A catalogue naming the map, and two pictures that lines may name.
    FUZZ_CHECK(SaveTextList({"m"}, folder + "/" + Text1251("Список карт.txt")));
    FUZZ_CHECK(QDir().mkpath(QString::fromStdString(folder + "/img")));
    QImage river(7, 5, QImage::Format_RGB888);
    river.fill(Qt::blue);
    FUZZ_CHECK(river.save(QString::fromStdString(folder + "/img/river.bmp"), "BMP"));
    QImage lake(4, 9, QImage::Format_Indexed8);
    lake.setColorTable({qRgb(0, 0, 255)});
    lake.fill(0);
    FUZZ_CHECK(lake.save(QString::fromStdString(folder + "/img/Lake.bmp"), "BMP"));
    g_mapPath = folder + "/m.txt";

    SetMessageBoxSink([](const std::string&, const std::string& text, uint8_t) {
        g_boxes.push_back(text);
        return uint8_t(1);
    });
    SetStandardErrorSink([](const QString& message) { g_errors.push_back(FromQString(message)); });
    mapView = new MapView;
    editor = new MapEditor(*mapView);
    FUZZ_CHECK(g_errors.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const KeepCurrentFolder keep;
    StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KeepCurrentFolder keep;
    FuzzWriteFile(g_mapPath, std::string(reinterpret_cast<const char*>(data), size));
    g_boxes.clear();
    g_errors.clear();
    editor->Controls().MapSelector->setEditText(QStringLiteral("m"));
    editor->Controls().OpenMap->click();

    const size_t items = size_t(editor->Controls().PictureList->count());
    FUZZ_CHECK(editor->Map().Lines().size() == items);
    FUZZ_CHECK(editor->Tiles().size() == items);
    FUZZ_CHECK(size_t(mapView->TileCount()) == items);
    FUZZ_CHECK(editor->Map().Path() == g_mapPath);
    FUZZ_CHECK(g_errors.size() <= 1);
    for (const std::string& error : g_errors)
        FUZZ_CHECK(error.find("is not a valid integer value") != std::string::npos);
    // The opening stops on an error only; otherwise every line is open.
    TextList lines;
    TextListRead how = TextListRead::Whole;
    FUZZ_CHECK(LoadTextList(lines, g_mapPath, how));
    if (g_errors.empty()) FUZZ_CHECK(editor->Map().Lines() == lines);
    // Lines the opening did not place are kept aside, so a save writes them all.
    FUZZ_CHECK(editor->Map().File().LinesToWrite() == lines);
    // A map read short says so once, before its pictures, and is not written
    // until it opens whole.
    const size_t notices = how == TextListRead::Whole ? 0 : 1;
    if (notices) FUZZ_CHECK(!g_boxes.empty() && g_boxes[0].rfind(Text1251("Карта прочитана не полностью:"), 0) == 0);
    FUZZ_CHECK(editor->Map().File().Unreadable() == (notices != 0));
    for (size_t i = notices; i < g_boxes.size(); ++i)
        FUZZ_CHECK(g_boxes[i].rfind(Text1251("Нет файла изображения:"), 0) == 0);
    FUZZ_CHECK(g_boxes.size() <= items + notices);
    QCoreApplication::processEvents();  // the view's deferred updates, as the event loop would run them
    return 0;
}
