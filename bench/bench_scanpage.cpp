// What a large scanned page costs: an A1 sheet at 600 dpi (14,000 × 20,000)
// as a JPEG and as a TIFF (LZW strips of 64 rows, as scanners write them),
// and a 10,000 × 8,000 JPEG. For each: opening and an overview fitted to
// 1600 × 1200, one piece of 1400 × 2000 from the middle, and a 10 × 10 cut
// with a 32-pixel overlap written as BMP; beside the cut, `vips extract_area`
// once per piece on the same file (when vips is installed). Each step runs
// in a process of its own, so its peak memory is its own. For the JPEGs,
// Qt's reader asked for the same overview (scaled size) and piece (clip
// rectangle), for comparison.
//
//   bench_scanpage [FOLDER [PAGE...]]   (default: a temp folder, removed
//       afterwards; pages already in FOLDER are used as they are; PAGE: only
//       those, by file name)

#include "picture/pagecut.h"
#include "picture/scanpage.h"
#include "platform/executable.h"
#include "platform/text1251.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A page with detail at every scale, made a row at a time.
void PageRow(int y, int width, std::vector<uint8_t>& row) {
    row.resize(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = uint8_t(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
        row[size_t(x) * 3 + 1] = uint8_t((x / 50 + y / 50) % 2 ? 210 : 30);
        row[size_t(x) * 3 + 2] = uint8_t((x * 7 + y * 3) & 0xFF);
    }
}

void WriteJpeg(const std::string& path, int width, int height) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 85, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<uint8_t> row;
    while (encoder.next_scanline < encoder.image_height) {
        PageRow(int(encoder.next_scanline), width, row);
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&encoder, &line, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::fclose(file);
}

void WriteTiff(const std::string& path, int width, int height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
    std::vector<uint8_t> row;
    for (int y = 0; y < height; ++y) {
        PageRow(y, width, row);
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
}

struct Figures {
    double Seconds = -1;
    long PeakMb = 0;
};

// Runs work in a child process: its time and peak memory.
Figures Measured(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss / 1024};
}

std::unique_ptr<ScanPage> Open(const std::string& path) {
    ScanProblem problem = ScanProblem::None;
    auto page = ScanPage::Open(FromUtf8(path), problem);
    if (!page) std::fprintf(stderr, "%s: %s\n", path.c_str(), ToUtf8(ScanProblemText(problem)).c_str());
    return page;
}

PagePlan Plan(QSize size) {
    PageCutRequest request;
    request.Rows = 10, request.Columns = 10, request.Overlap = 32, request.Name = "piece";
    PagePlan plan;
    PlanPageCut(size, request, plan);
    return plan;
}

void Report(const char* what, const Figures& figures) {
    if (figures.Seconds < 0) std::printf("  %-34s failed\n", what);
    else std::printf("  %-34s %7.2f s   peak %5ld MB\n", what, figures.Seconds, figures.PeakMb);
    std::fflush(stdout);
}

void Measure(const std::string& path, const std::string& folder) {
    std::printf("%s\n", QDir(QString::fromStdString(path)).dirName().toStdString().c_str());
    Report("open and overview 1600 x 1200", Measured([&] {
               auto page = Open(path);
               QImage overview;
               return page && page->Overview(QSize(1600, 1200), overview) == ScanProblem::None;
           }));
    Report("one piece 1400 x 2000, middle", Measured([&] {
               auto page = Open(path);
               if (!page) return false;
               QImage piece;
               const QRect part(page->Width() / 2, page->Height() / 2, 1400, 2000);
               return page->Region(part & QRect(QPoint(), page->Size()), piece) == ScanProblem::None;
           }));
    if (path.ends_with(".jpg")) {
        // Qt's own reader, asked for the same: a scaled overview, a clipped piece.
        Report("Qt's reader: overview 1600 x 1200", Measured([&] {
                   QImageReader reader(QString::fromStdString(path));
                   reader.setScaledSize(reader.size().scaled(1600, 1200, Qt::KeepAspectRatio));
                   return !reader.read().isNull();
               }));
        Report("Qt's reader: piece 1400 x 2000", Measured([&] {
                   QImageReader reader(QString::fromStdString(path));
                   const QSize size = reader.size();
                   reader.setClipRect(QRect(size.width() / 2, size.height() / 2, 1400, 2000) & QRect(QPoint(), size));
                   return !reader.read().isNull();
               }));
    }
    const std::string out = folder + "/cut";
    QDir(QString::fromStdString(out)).removeRecursively();
    QDir().mkpath(QString::fromStdString(out + "/img"));
    Report("10 x 10 cut, overlap 32, as BMP", Measured([&] {
               OverrideExecutablePath(FromUtf8(out + "/zemlevid"));
               auto page = Open(path);
               if (!page) return false;
               return CutPage(*page, Plan(page->Size()), ExistingPictures::Replace).Result ==
                      PageCutOutcome::End::Done;
           }));
    QDir(QString::fromStdString(out)).removeRecursively();

    if (access("/usr/bin/vips", X_OK) != 0) return;
    QSize size;
    if (auto page = Open(path)) size = page->Size();
    const PagePlan plan = Plan(size);
    QDir().mkpath(QString::fromStdString(out));
    long peak = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const PlannedPiece& piece : plan.Pieces) {
        const pid_t child = fork();
        if (child == 0) {
            const QRect r = piece.InPage;
            const std::string target = out + "/" + piece.Name + ".v";
            execl("/usr/bin/vips", "vips", "extract_area", path.c_str(), target.c_str(), std::to_string(r.x()).c_str(),
                  std::to_string(r.y()).c_str(), std::to_string(r.width()).c_str(), std::to_string(r.height()).c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peak = std::max(peak, usage.ru_maxrss / 1024);
    }
    Report("vips extract_area per piece (.v)",
           {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peak});
    QDir(QString::fromStdString(out)).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);  // Qt's image plugins
    QImageReader::setAllocationLimit(0);
    QTemporaryDir temporary;
    const std::string folder = argc > 1 ? argv[1] : temporary.path().toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    TIFFSetWarningHandler(nullptr);
    struct Page {
        const char* Name;
        int Width, Height;
        bool Tiff;
    };
    const Page pages[] = {
        {"a1-14000x20000.jpg", 14000, 20000, false},
        {"a1-14000x20000.tif", 14000, 20000, true},
        {"page-10000x8000.jpg", 10000, 8000, false},
    };
    for (const Page& page : pages) {
        if (argc > 2 && std::find(argv + 2, argv + argc, std::string(page.Name)) == argv + argc) continue;
        const std::string path = folder + "/" + page.Name;
        if (access(path.c_str(), R_OK) != 0) {
            std::printf("making %s ...\n", page.Name);
            std::fflush(stdout);
            page.Tiff ? WriteTiff(path, page.Width, page.Height) : WriteJpeg(path, page.Width, page.Height);
        }
        Measure(path, folder);
    }
    return 0;
}
