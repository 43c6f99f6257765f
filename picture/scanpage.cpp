/*
 * Open picks a row reader by the file's first bytes and wraps it in a ScanPage, which then asks
 * that one reader for pixels. Overview has the reader stream rows one by one into a PageReducer.
 * Region and Read ask it for a rectangle, Region first cutting the rectangle to the page and
 * laying it into an image of its own.
 */
#include "picture/scanpage.h"

#include "picture/pagereducer.h"
#include "picture/scanrows.h"
#include "platform/text1251.h"

#include <cstdio>
#include <new>

ScanPage::ScanPage(std::unique_ptr<ScanRows> rows, ScanFormat format) : rows_(std::move(rows)), format_(format) {}
ScanPage::~ScanPage() = default;

int ScanPage::Width() const { return rows_->Width(); }
int ScanPage::Height() const { return rows_->Height(); }

std::unique_ptr<ScanPage> ScanPage::Open(const std::string& path, ScanProblem& problem) {
    problem = ScanProblem::NoFile;
    if (path.empty() || path[0] == ':') return nullptr;  // never Qt's resources
    uint8_t head[kScanSniffBytes] = {};
    size_t bytes = 0;
    if (FILE* file = std::fopen(ToUtf8(path).c_str(), "rbe")) {
        bytes = std::fread(head, 1, sizeof head, file);
        // A path that opens but fails to read, such as a directory, still answers NoFile, set at
        // the top.
        const bool failed = std::ferror(file);
        std::fclose(file);
        if (failed) return nullptr;
    } else {
        return nullptr;
    }
    const ScanFormat format = SniffScanFormat(head, bytes);
    std::unique_ptr<ScanRows> rows;
    try {
        switch (format) {
            case ScanFormat::Bmp: rows = OpenBmpRows(path, problem); break;
            case ScanFormat::Png: rows = OpenPngRows(path, problem); break;
            case ScanFormat::Jpeg: rows = OpenJpegRows(path, problem); break;
            case ScanFormat::Tiff: rows = OpenTiffRows(path, problem); break;
            // An empty file counts as broken, one with unknown first bytes as unsupported.
            case ScanFormat::Unknown: problem = bytes == 0 ? ScanProblem::Damaged : ScanProblem::Unsupported; break;
        }
    } catch (const std::bad_alloc&) {
        problem = ScanProblem::NoMemory;
    }
    if (!rows) return nullptr;
    return std::unique_ptr<ScanPage>(new ScanPage(std::move(rows), format));
}

ScanProblem ScanPage::Overview(QSize box, QImage& overview, const Progress& progress) {
    overview = QImage();
    if (box.isEmpty()) return ScanProblem::None;
    const QSize size = FittedSize(Size(), box);
    try {
        QSize streamed;
        std::unique_ptr<PageReducer> reducer;
        bool stopped = false;
        // The reducer is made at the first row, since the size it reduces from is known only once
        // Stream has set streamed.
        const ScanProblem problem = rows_->Stream(size, streamed, [&](int row, const uint8_t* pixels) {
            // Fitted once: fitting the fitted size again can round a thin
            // page's long side to another width.
            if (!reducer)
                reducer = std::make_unique<PageReducer>(
                    streamed, streamed.width() >= size.width() && streamed.height() >= size.height()
                                  ? size
                                  : FittedSize(streamed, size));
            reducer->Add(pixels);
            // Told every 64 rows: often enough for a progress bar, rarely
            // enough to cost nothing.
            if (progress && (row % 64 == 63 || row + 1 == streamed.height()) && !progress(row + 1, streamed.height()))
                stopped = true;
            return !stopped;
        });
        // A stopped read leaves here with None and the null picture set at the start, so a
        // half-filled reducer is never taken.
        if (problem != ScanProblem::None || stopped || !reducer) return problem;
        overview = reducer->Take();
        return overview.isNull() ? ScanProblem::NoMemory : ScanProblem::None;
    } catch (const std::bad_alloc&) {
        return ScanProblem::NoMemory;
    }
}

ScanProblem ScanPage::Region(const QRect& part, QImage& pixels) {
    if (part.isEmpty()) {
        pixels = QImage();
        return ScanProblem::None;
    }
    // Widened to 64 bits before multiplying. A part of 9459 × 9459 takes 268,418,043 bytes and
    // passes; 9460 × 9460 takes 268,474,800, above the limit of 268,435,456.
    if (int64_t(part.width()) * part.height() * 3 > kMostRegionBytes) return ScanProblem::TooLarge;
    QImage image(part.size(), QImage::Format_RGB888);
    if (image.isNull()) return ScanProblem::NoMemory;
    const QRect inPage = part & QRect(QPoint(0, 0), Size());
    // A new QImage holds undefined bytes, so what the read below leaves uncovered is whitened
    // first.
    if (inPage != part) image.fill(Qt::white);
    if (!inPage.isEmpty()) {
        uint8_t* to = image.scanLine(inPage.top() - part.top()) + size_t(inPage.left() - part.left()) * 3;
        // QImage pads its lines to 4 bytes, so the stride is the image's own: 16 for 5 pixels, not
        // 15.
        const ScanProblem problem = rows_->Read(inPage, to, size_t(image.bytesPerLine()));
        if (problem != ScanProblem::None) return problem;
    }
    // Handed over only after a full read: on a problem the caller's picture stays as it was.
    pixels = std::move(image);
    return ScanProblem::None;
}

ScanProblem ScanPage::Read(const QRect& part, uint8_t* to, size_t stride) {
    if (part.isEmpty()) return ScanProblem::None;
    if (!QRect(QPoint(0, 0), Size()).contains(part)) return ScanProblem::Damaged;
    return rows_->Read(part, to, stride);
}
