#pragma once
// Composes the map's rows band by band, the way the map view stacks its
// tiles: every picture 1:1 and opaque at its place, a later line's picture
// over an earlier one's, background where no picture lies. Bands come one
// after another in one direction (downwards, or upwards for a file written
// bottom-up); only the pictures that meet the current band are looked at,
// and each picture's rows are read as a band needs them.

#include "export/mappictures.h"
#include "export/picturerows.h"

#include <cstdint>
#include <vector>

class BandCompositor {
public:
    enum class Direction { Down, Up };

    // pictures: in file order; area: the rectangle composed (map
    // coordinates), normally the bounds of the pictures.
    BandCompositor(const std::vector<PlacedPicture>& pictures, const MapRectangle& area, uint32_t background,
                   Direction direction, PictureRows& rows);

    // The next band: rows [first, last) of the area (from its top). Bands
    // may overlap a little but must move the way the direction says.
    void BeginBand(int64_t first, int64_t last);

    // Rows [first, first + count) of the current band, the whole width of the
    // area, into pixels (lines stride pixels apart).
    void Compose(int64_t first, int count, uint32_t* pixels, size_t stride);

    // The pictures that could not be read while drawing (indexes into the
    // pictures given), in file order.
    std::vector<size_t> Failed() const;

private:
    bool TryCompose(int64_t first, int count, uint32_t* pixels, size_t stride);
    int64_t TopOf(size_t i) const { return pictures_[i].Top - area_.Top; }
    int64_t BottomOf(size_t i) const { return TopOf(i) + pictures_[i].Layout.Height; }

    const std::vector<PlacedPicture>& pictures_;
    MapRectangle area_;
    uint32_t background_;
    Direction direction_;
    PictureRows& rows_;
    std::vector<size_t> order_;   // the order in which pictures become current
    size_t next_ = 0;             // the next of order_ to become current
    std::vector<size_t> current_; // pictures meeting the band, in file order
    std::vector<bool> failed_;
};
