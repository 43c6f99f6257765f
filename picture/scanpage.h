#pragma once
// A scanned page as people have them: a BMP, PNG, JPEG or TIFF file of any
// size, told by its content. It says its size and format, or why it cannot
// be read; it gives a reduced overview to show and any rectangle at full
// size, reading the file by rows, strips or tiles: the page is never held
// whole, so memory stays bounded whatever the page's size.

#include "picture/scanformats.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ScanRows;

// The most bytes of pixels one Region gives: a piece larger than this is
// «слишком большая» to cut in one (a BMP piece of it would be too).
constexpr int64_t kMostRegionBytes = int64_t(256) << 20;

// One thread at a time: a reader keeps its place in the file between reads.
// Another thread opens the file again.
class ScanPage {
public:
    // The page in the file at path (Windows-1251); null and why when it
    // cannot be read. Only the header is read here.
    static std::unique_ptr<ScanPage> Open(const std::string& path, ScanProblem& problem);
    ~ScanPage();
    ScanPage(const ScanPage&) = delete;
    ScanPage& operator=(const ScanPage&) = delete;

    int Width() const;
    int Height() const;
    QSize Size() const { return QSize(Width(), Height()); }
    ScanFormat Format() const { return format_; }

    // Told how far a long read is (rows done of rows in all); false stops it.
    using Progress = std::function<bool(int64_t done, int64_t total)>;

    // The page fitted into box (keeping its shape, never enlarged), each
    // pixel the mean of those it covers, as Format_RGB888. A stopped read
    // gives a null picture and no problem.
    ScanProblem Overview(QSize box, QImage& overview, const Progress& progress = {});

    // The part of the page at full size, as Format_RGB888; what lies beyond
    // the page is white, as in the cutter's cut-out. TooLarge beyond
    // kMostRegionBytes, NoMemory when it cannot be held now.
    ScanProblem Region(const QRect& part, QImage& pixels);

    // The same for a part within the page, into lines of part.width() × 3
    // bytes, stride apart, that the caller holds. Reading on below the
    // rows read last is the cheapest way through a page.
    ScanProblem Read(const QRect& part, uint8_t* to, size_t stride);

private:
    ScanPage(std::unique_ptr<ScanRows> rows, ScanFormat format);

    std::unique_ptr<ScanRows> rows_;
    ScanFormat format_;
};
