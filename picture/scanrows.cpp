/*
 * The default Stream gives the page at its own size, reading it band by band through the format's
 * Read and passing the sink one row at a time.
 */
#include "picture/scanrows.h"

#include <algorithm>
#include <new>
#include <vector>

ScanProblem ScanRows::Stream(QSize, QSize& streamed, const RowSink& sink) {
    streamed = QSize(width_, height_);
    const size_t rowBytes = size_t(width_) * 3;
    // At least one row, at most the page: 10,000 pixels across make 30,000 bytes a row, so 559
    // rows a band.
    const int bandRows = int(std::clamp<int64_t>(kScanBandBytes / int64_t(rowBytes), 1, height_));
    std::vector<uint8_t> band;
    try {
        band.resize(rowBytes * size_t(bandRows));
    } catch (const std::bad_alloc&) {
        return ScanProblem::NoMemory;
    }
    for (int top = 0; top < height_; top += bandRows) {
        const int count = std::min(bandRows, height_ - top);
        const ScanProblem problem = Read(QRect(0, top, width_, count), band.data(), rowBytes);
        if (problem != ScanProblem::None) return problem;
        for (int i = 0; i < count; ++i)
            if (!sink(top + i, band.data() + size_t(i) * rowBytes)) return ScanProblem::None;
    }
    return ScanProblem::None;
}
