/*
 * Keeps a sliding set of the pictures that meet the current band and draws them over the
 * background in file order. The constructor sorts the pictures by where they enter; BeginBand
 * drops those left behind and takes in new ones, so it must come before Compose for the rows of
 * that band. A picture whose Draw fails is marked in failed_ and stays out from then on.
 */
#include "export/bandcompositor.h"

#include <algorithm>
#include <numeric>

BandCompositor::BandCompositor(const std::vector<PlacedPicture>& pictures, const MapRectangle& area,
                               uint32_t background, Direction direction, PictureRows& rows)
    : pictures_(pictures), area_(area), background_(background), direction_(direction), rows_(rows),
      order_(pictures.size()), failed_(pictures.size(), false) {
    std::iota(order_.begin(), order_.end(), size_t(0));
    // Downwards a picture becomes current at its top row; upwards at its bottom.
    if (direction_ == Direction::Down)
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return TopOf(a) < TopOf(b); });
    else
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return BottomOf(a) > BottomOf(b); });
}

void BandCompositor::BeginBand(int64_t first, int64_t last) {
    const bool down = direction_ == Direction::Down;
    // Pictures the band has left behind are not met again.
    const auto passed = [&](size_t i) { return down ? BottomOf(i) <= first : TopOf(i) >= last; };
    std::erase_if(current_, [&](size_t i) {
        if (!passed(i)) return false;
        rows_.Forget(pictures_[i]);
        return true;
    });
    const size_t before = current_.size();
    for (; next_ < order_.size(); ++next_) {
        const size_t i = order_[next_];
        // order_ is sorted by entry row, so the first picture not yet reached ends the search:
        // downwards, one with top 100 stops it at band [0, 64) and enters at [64, 128).
        if (down ? TopOf(i) >= last : BottomOf(i) <= first) break;
        if (!passed(i)) current_.push_back(i);
    }
    // Newcomers arrive in order of entry; sorting the indexes restores file order, on which the
    // stacking rests.
    if (current_.size() != before) std::sort(current_.begin(), current_.end());
}

void BandCompositor::Compose(int64_t first, int count, uint32_t* pixels, size_t stride) {
    // A picture that fails midway is left out and the rows composed again,
    // so that its place shows what lies under it, not half of it.
    while (!TryCompose(first, count, pixels, stride)) {}
}

// Each false return marks one more picture as failed and later tries skip it, so the loop in
// Compose must end.
bool BandCompositor::TryCompose(int64_t first, int count, uint32_t* pixels, size_t stride) {
    const size_t width = size_t(area_.Width);
    for (int y = 0; y < count; ++y) std::fill_n(pixels + size_t(y) * stride, width, background_);
    const int64_t last = first + count;
    for (size_t i : current_) {
        if (failed_[i]) continue;
        // For rows [64, 128) and a picture at [100, 400), rows 100 to 127 are drawn, starting 36
        // lines into pixels.
        const int64_t top = std::max(first, TopOf(i)), bottom = std::min(last, BottomOf(i));
        if (top >= bottom) continue;
        const PlacedPicture& picture = pictures_[i];
        const int64_t left = picture.Left - area_.Left;
        uint32_t* to = pixels + size_t(top - first) * stride + size_t(left);
        if (!rows_.Draw(picture, int(top - TopOf(i)), int(bottom - top), 0, picture.Layout.Width, to, stride)) {
            failed_[i] = true;
            rows_.Forget(picture);
            return false;
        }
    }
    return true;
}

std::vector<size_t> BandCompositor::Failed() const {
    std::vector<size_t> failed;
    for (size_t i = 0; i < failed_.size(); ++i)
        if (failed_[i]) failed.push_back(i);
    return failed;
}
