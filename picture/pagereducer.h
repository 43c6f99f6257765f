#pragma once
// Makes a smaller picture of a page whose rows come one at a time, top to
// bottom: each pixel of the result is the mean of the page's pixels it
// covers (a box filter), so the page is never held whole.

#include <QImage>
#include <cstdint>
#include <vector>

class PageReducer {
public:
    // from: the size of the page as it will be fed; to: the result's size,
    // no larger than from on either side and at least 1 × 1.
    PageReducer(QSize from, QSize to);

    // The next row of the page, from.width() pixels of 3 bytes (RGB).
    void Add(const uint8_t* row);
    // The result, Format_RGB888; null when it could not be made. Rows of the
    // page never fed leave theirs white.
    QImage Take();

private:
    void Flush();

    QSize from_;
    QSize to_;
    QImage result_;
    std::vector<int> column_;  // the result's column of each page column
    std::vector<uint64_t> sums_;  // of the result's current row, three a pixel
    std::vector<uint64_t> counts_;
    int row_ = 0;  // the next page row
    int resultRow_ = 0;  // the result row being summed
};

// The size of a page fitted into box keeping its shape, never enlarged and
// never below 1 × 1.
QSize FittedSize(QSize page, QSize box);
