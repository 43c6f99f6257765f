// Arbitrary bytes as a scanned page (BMP, PNG, JPEG or TIFF, told by its
// content), read as the cutter reads it: opened, an overview, rectangles at
// the page's corners and beyond its edges. A page either opens at a size we
// accept or says why not; every read gives the size asked for or a problem,
// never a crash; the same rectangle read again, or in two bands reading on,
// gives the same pixels; what lies beyond the page is white.
#include "fuzztarget.h"

#include "picture/pagereducer.h"
#include "picture/scanpage.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Pages above this many pixels are not streamed whole for an overview: a
// few bytes of a compressed file may stand for a page of billions of pixels,
// which is slow to read but no fault.
constexpr int64_t kMostStreamedPixels = int64_t(1) << 22;

bool Failed(ScanProblem problem) {
    return problem == ScanProblem::Damaged || problem == ScanProblem::NoMemory || problem == ScanProblem::TooLarge ||
           problem == ScanProblem::Unsupported;
}

// The part read by Region; null when it was refused (and why is a problem).
QImage ReadRegion(ScanPage& page, const QRect& part) {
    QImage pixels;
    const ScanProblem problem = page.Region(part, pixels);
    if (problem != ScanProblem::None) {
        FUZZ_CHECK(Failed(problem) && pixels.isNull());
        return QImage();
    }
    FUZZ_CHECK(pixels.size() == part.size() && pixels.format() == QImage::Format_RGB888);
    // Beyond the page: white, as the cutter shows it.
    const QRect inPage = part & QRect(QPoint(0, 0), page.Size());
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (!inPage.contains(part.left() + x, part.top() + y))
                FUZZ_CHECK(std::memcmp(pixels.constScanLine(y) + x * 3, "\xff\xff\xff", 3) == 0);
    return pixels;
}

// The part read in two bands, the lower one reading on below the upper.
std::vector<uint8_t> ReadInBands(ScanPage& page, const QRect& part, bool& read) {
    const size_t stride = size_t(part.width()) * 3;
    std::vector<uint8_t> pixels(stride * size_t(part.height()), 0);
    const int upper = part.height() / 2;
    read = page.Read(QRect(part.left(), part.top(), part.width(), upper), pixels.data(), stride) == ScanProblem::None &&
           page.Read(QRect(part.left(), part.top() + upper, part.width(), part.height() - upper),
                     pixels.data() + stride * size_t(upper), stride) == ScanProblem::None;
    return pixels;
}

bool SamePixels(const QImage& image, const std::vector<uint8_t>& pixels) {
    const size_t stride = size_t(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y)
        if (std::memcmp(image.constScanLine(y), pixels.data() + stride * size_t(y), stride) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchFolder() + "/page";
    FuzzWriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    ScanProblem problem = ScanProblem::None;
    const std::unique_ptr<ScanPage> page = ScanPage::Open(path, problem);
    if (!page) {
        FUZZ_CHECK(Failed(problem));
        return 0;
    }
    FUZZ_CHECK(problem == ScanProblem::None && page->Format() != ScanFormat::Unknown);
    const int w = page->Width(), h = page->Height();
    FUZZ_CHECK(PageSizeAccepted(w, h));

    if (int64_t(w) * h <= kMostStreamedPixels) {
        for (const QSize box : {QSize(40, 30), QSize(1, 1)}) {
            QImage overview;
            const ScanProblem why = page->Overview(box, overview);
            if (why != ScanProblem::None) {
                FUZZ_CHECK(Failed(why) && overview.isNull());
                continue;
            }
            FUZZ_CHECK(overview.size() == FittedSize(page->Size(), box));
            FUZZ_CHECK(overview.format() == QImage::Format_RGB888);
        }
    }

    // Small rectangles at the corners and across the edges, read below and
    // above one another so readers both go on and start again.
    const int side = 5;
    const QRect parts[] = {{w - side, h - side, side, side}, {0, 0, side, side},     {-3, -2, side, side},
                           {w - 2, h - 1, side, side},       {w / 2, h / 2, 1, 1},   {w + 4, 0, 2, 2},
                           {0, h - 1, std::min(w, 64), 1}};
    for (const QRect& part : parts) {
        const QImage first = ReadRegion(*page, part);
        const QImage again = ReadRegion(*page, part);
        if (!first.isNull() && !again.isNull()) FUZZ_CHECK(first == again);
    }

    // A rectangle inside the page read whole and in two bands: the same.
    const QRect inside = QRect(w / 3, h / 3, side, side) & QRect(0, 0, w, h);
    const QImage whole = ReadRegion(*page, inside);
    bool read = false;
    const std::vector<uint8_t> bands = ReadInBands(*page, inside, read);
    if (!whole.isNull() && read) FUZZ_CHECK(SamePixels(whole, bands));

    // A part beyond the page is refused by Read (Region fills it white).
    std::vector<uint8_t> scratch(3 * 4);
    FUZZ_CHECK(page->Read(QRect(w - 1, 0, 2, 2), scratch.data(), 6) == ScanProblem::Damaged);
    return 0;
}

// QImage wants a GUI application object, as in the program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);  // lives until the process ends
    return 0;
}
