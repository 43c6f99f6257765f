/*
 * Shrinks a page fed to it row by row, each result pixel being the average of the page pixels that
 * fall on it. Add gathers sums for one result row and has Flush write them when the next one
 * begins. Take flushes the last row, so it comes after every Add.
 */
#include "picture/pagereducer.h"

#include <algorithm>

QSize FittedSize(QSize page, QSize box) {
    if (page.isEmpty()) return {};
    if (box.width() >= page.width() && box.height() >= page.height()) return page;
    const double scale = std::min(double(box.width()) / page.width(), double(box.height()) / page.height());
    // A very thin page would round to nothing: 4000 x 1 in a box of 100 x 100 gives a height of 0,
    // raised to 1.
    return QSize(std::clamp(int(page.width() * scale + 0.5), 1, page.width()),
                 std::clamp(int(page.height() * scale + 0.5), 1, page.height()));
}

PageReducer::PageReducer(QSize from, QSize to)
    : from_(from), to_(to), result_(to, QImage::Format_RGB888), column_(size_t(from.width())),
      sums_(size_t(to.width()) * 3), counts_(size_t(to.width())) {
    if (!result_.isNull()) result_.fill(Qt::white);
    // From 10 to 4 columns: 0 0 0 1 1 2 2 2 3 3. Each result column gets a pixel only if to is no
    // wider than from; Flush divides by these counts.
    for (int x = 0; x < from.width(); ++x) column_[size_t(x)] = int(int64_t(x) * to.width() / from.width());
}

void PageReducer::Add(const uint8_t* row) {
    if (row_ >= from_.height() || result_.isNull()) return;
    const int resultRow = int(int64_t(row_) * to_.height() / from_.height());
    if (resultRow != resultRow_) Flush();
    resultRow_ = resultRow;
    for (int x = 0; x < from_.width(); ++x, row += 3) {
        const size_t to = size_t(column_[size_t(x)]);
        sums_[to * 3] += row[0];
        sums_[to * 3 + 1] += row[1];
        sums_[to * 3 + 2] += row[2];
        ++counts_[to];
    }
    ++row_;
}

void PageReducer::Flush() {
    // Every row adds to column 0, so a zero there means nothing was gathered.
    if (counts_.empty() || counts_[0] == 0) return;
    uint8_t* line = result_.scanLine(resultRow_);
    for (size_t x = 0; x < counts_.size(); ++x) {
        const uint64_t count = counts_[x];
        for (size_t c = 0; c < 3; ++c) line[x * 3 + c] = uint8_t((sums_[x * 3 + c] + count / 2) / count);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    std::fill(counts_.begin(), counts_.end(), 0);
}

QImage PageReducer::Take() {
    if (!result_.isNull()) Flush();
    return std::move(result_);
}
