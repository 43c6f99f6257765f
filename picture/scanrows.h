#pragma once
// One format's reader of a scanned page: any rectangle of its pixels, and the
// whole page streamed top to bottom, without ever holding the page whole.
// Pixels are 8-bit RGB, three bytes a pixel, whatever the file stores.

#include "picture/scanformats.h"

#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// How many bytes of pixels a reader decodes at a time where it may choose
// (bands of rows): small beside the page, large enough that a row costs little.
constexpr int64_t kScanBandBytes = int64_t(16) << 20;

class ScanRows {
public:
    virtual ~ScanRows() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixels of part (within the page) into to: part.height() lines of
    // part.width() × 3 bytes, stride bytes apart. Reading on below the rows
    // read last is cheapest: sequential formats go on from where they stand.
    virtual ScanProblem Read(const QRect& part, uint8_t* to, size_t stride) = 0;

    // Receives the streamed rows in order: the row's number and its pixels;
    // false stops the stream.
    using RowSink = std::function<bool(int row, const uint8_t* pixels)>;
    // The page top to bottom as a picture at least atLeast large (or the
    // page's own size, if smaller): a format that can decode reduced (JPEG)
    // does so, the others give the page itself. streamed: the size given.
    // Stopped when the sink says so.
    virtual ScanProblem Stream(QSize atLeast, QSize& streamed, const RowSink& sink);

protected:
    int width_ = 0;
    int height_ = 0;
};

// Every reader opens its own file (path in Windows-1251) and reads its
// header; null with the problem when the page cannot be read.
std::unique_ptr<ScanRows> OpenBmpRows(const std::string& path, ScanProblem& problem);
std::unique_ptr<ScanRows> OpenPngRows(const std::string& path, ScanProblem& problem);
std::unique_ptr<ScanRows> OpenJpegRows(const std::string& path, ScanProblem& problem);
std::unique_ptr<ScanRows> OpenTiffRows(const std::string& path, ScanProblem& problem);
