// Opening maps of 1,000 and 10,000 pictures (256 x 256, 24-bit BMP) against
// the floor: a bare loop on one thread decoding the same files with QImage
// and keeping them all, in the same run. Also one field step over 10,000
// tiles and the opening's peak memory against the decoded pixel bytes.
//
//   bench_openmap [FOLDER]    (default: a folder under /tmp, kept for reruns)

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/picturetile.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/application.h"
#include "platform/executable.h"
#include "platform/radiogroup.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr int kSide = 256;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string PictureName(int i) { return "p" + std::to_string(i); }

// A plain 24-bit BMP, bottom-up, with a pattern of its own.
void WritePicture(const std::string& path, int seed) {
    const uint32_t rowBytes = kSide * 3;
    const uint32_t pixelBytes = rowBytes * kSide;
    std::string bytes(54 + pixelBytes, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    bytes[26] = 1, bytes[28] = 24;
    put32(34, pixelBytes);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const size_t at = 54 + y * rowBytes + x * 3;
            bytes[at] = char(x + seed), bytes[at + 1] = char(y * 3 + seed), bytes[at + 2] = char(seed * 7);
        }
    std::ofstream(ToUtf8(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void PrepareFolder(const std::string& folder, int pictures) {
    ForceFolders(folder + "/img");
    for (int i = 0; i < pictures; ++i) {
        const std::string path = folder + "/img/" + PictureName(i) + ".bmp";
        if (!FileExistsNoCase(path)) WritePicture(path, i);
    }
    for (int count : {1000, 10000}) {
        TextList lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(PictureName(i) + "|" + std::to_string(i % 100 * kSide) + "|" +
                            std::to_string(i / 100 * kSide));
        SaveTextList(lines, folder + "/m" + std::to_string(count) + ".txt");
    }
    SaveTextList({}, folder + "/empty.txt");
    SaveTextList({"empty"}, folder + "/" + Text1251("Список карт.txt"));
}

// Reads every file once so that both sides start from the page cache.
void WarmCache(const std::string& folder, int count) {
    std::vector<char> buffer(1 << 20);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(ToUtf8(folder + "/img/" + PictureName(i) + ".bmp"), std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size()))) {}
    }
}

double Floor(const std::string& folder, int count) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<QImage> pictures;
    pictures.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        pictures.emplace_back(QString::fromStdString(ToUtf8(folder + "/img/" + PictureName(i) + ".bmp")));
    const double seconds = Seconds(start);
    if (std::any_of(pictures.begin(), pictures.end(), [](const QImage& p) { return p.isNull(); }))
        std::printf("  floor: some pictures did not load!\n");
    return seconds;
}

void Open(const std::string& name) {
    Form2->ComboBox1->setEditText(ToQString(name));
    Form2->Button26Click();
    Form1->UpdateScrollRange();
}

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Opening {
    double Seconds;
    double PeakMb;
};

Opening TimeOpening(int count) {
    Open("empty");
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    Open("m" + std::to_string(count));
    const double seconds = Seconds(start);
    const long peak = StatusKb("VmHWM:");
    if (int(Form2->Tiles.size()) != count || !Form2->Tiles.back()->HasPicture())
        std::printf("  opening: pictures missing!\n");
    return {seconds, double(peak - before) / 1024.0};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    Application::SetTitle(Text1251("Землевид. Географическая карта"));
    const std::string folder = argc > 1 ? FromUtf8(argv[1]) : std::string("/tmp/zemlevid-bench-openmap");
    ForceFolders(folder);
    OverrideExecutablePath(folder + "/zemlevid");

    std::printf("preparing 10000 pictures in %s ...\n", ToUtf8(folder).c_str());
    PrepareFolder(folder, 10000);
    WarmCache(folder, 10000);
    Form1 = new TForm1;
    Form2 = new TForm2;

    const double pixelMb = double(kSide) * kSide / (1024.0 * 1024.0);
    double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}};  // [size][floor, opening]
    double peak[2] = {0, 0};
    const int counts[2] = {1000, 10000};
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 2; ++k) {
            const double floor = Floor(folder, counts[k]);
            const Opening opening = TimeOpening(counts[k]);
            std::printf("round %d, %5d pictures: floor %.3f s, opening %.3f s, ratio %.2f\n", round + 1, counts[k],
                        floor, opening.Seconds, opening.Seconds / floor);
            best[k][0] = std::min(best[k][0], floor);
            best[k][1] = std::min(best[k][1], opening.Seconds);
            peak[k] = std::max(peak[k], opening.PeakMb);
            std::fflush(stdout);
        }
    }
    std::printf("\nbest of 3:\n");
    for (int k = 0; k < 2; ++k)
        std::printf("%5d pictures: floor %.3f s, opening %.3f s, ratio %.2f; peak memory +%.0f MB for %.0f MB of "
                    "pixels kept (%.0f MB as 32-bit)\n",
                    counts[k], best[k][0], best[k][1], best[k][1] / best[k][0], peak[k], counts[k] * pixelMb * 3,
                    counts[k] * pixelMb * 4);
    std::printf("10x the pictures: floor %.2fx the time, opening %.2fx\n", best[1][0] / best[0][0],
                best[1][1] / best[0][1]);

    // One field step over the 10,000 tiles still open.
    Form2->RadioGroup1->SetItemIndex(1);
    double step = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Form2->StepButtonClick(i % 2 ? 7 : 8);  // left 1, right 1
        Form1->UpdateScrollRange();
        step = std::min(step, Seconds(start));
    }
    std::printf("one field step over %zu tiles: %.3f ms\n", Form2->Tiles.size(), step * 1000);

    Open("empty");
    delete Form2;
    delete Form1;
    return 0;
}
