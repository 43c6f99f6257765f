#pragma once
// Turns a BMP's stored pixels into an image. Tiles show pictures 1:1 and
// opaque, so alpha is never kept. Palette pictures (1, 4 and 8 bits, run
// lengths included) stay palette indexes, Format_Indexed8 with 256 opaque
// colours: a quarter of the memory, the same colours drawn. Bit-field
// pictures become Format_RGB32 with every pixel opaque, whatever the file's
// alpha says.
//
// The bytes are fetched piece by piece, only those the layout points at (the
// palette, the rows it promises, the run-length codes up to the picture's
// end), so a file far larger than its header says costs what the header says.

#include "picture/bmplayout.h"

#include <QImage>
#include <cstdint>
#include <vector>

// Where the decoder takes the picture's bytes from.
class BmpBytes {
public:
    virtual ~BmpBytes() = default;
    // Copies up to bytes bytes from offset on into to; how many it copied,
    // fewer only where the data ends; -1 when they cannot be read.
    virtual int64_t ReadSome(void* to, size_t bytes, int64_t offset) const = 0;
};

// ReadSome of an open file: up to bytes bytes from offset, fewer only at its
// end, -1 on an error of the system.
int64_t ReadFileAt(int fd, void* to, size_t bytes, int64_t offset);

// The most run-length data a picture is read for: 4 bytes a pixel (a move
// of one pixel) and 8 a row are more than any coder needs; codes beyond
// them are never read.
int64_t MostRunLengthBytes(const BmpLayout& layout);

// Whether a picture of this layout is decoded into Format_Indexed8.
bool KeptIndexed(const BmpLayout& layout);

// bytes: the file whose layout ReadBmpLayout gave. Every kind but those whose
// rows the file reader takes as they are stored (RowsAsStored). Palette
// indexes beyond the palette show black. In run-length pictures codes that
// run past the right edge are cut there, codes past the top row end the
// picture, and pixels no code reaches (deltas, early line ends, data that
// stops short) keep the palette's first colour, as Windows shows them. False
// when there is no memory for the picture or the palette or rows the layout
// promises cannot be read; picture is then left alone.
bool DecodeBmp(const BmpBytes& bytes, const BmpLayout& layout, QImage& picture);

// Where run-length decoding stood as it first reached a row: the offset of
// the next code, the column and the row (from the bottom).
struct RunLengthPlace {
    int64_t Offset = 0;
    int64_t X = 0;
    int64_t Y = 0;
};

// A run-length picture decoded a band of rows at a time, for pictures too
// large to keep whole: codes can only be read from their start, so the
// places where they reach every kPlaceRows-th row are noted as decoding
// passes them, and a band starts from the nearest noted place below it.
// Every band in any order then costs its own rows and at most kPlaceRows
// more, once the codes up to it were read. The pixels are those DecodeBmp
// gives.
class RunLengthRows {
public:
    static constexpr int64_t kPlaceRows = 64;

    explicit RunLengthRows(const BmpLayout& layout);
    // Rows [firstRow, firstRow + count) of the picture, from the top, as
    // Format_Indexed8 with the palette. bytes: the file of the layout, the
    // same one every time. False as for DecodeBmp, and for rows outside the
    // picture or a picture that has no run lengths.
    bool Decode(const BmpBytes& bytes, int firstRow, int count, QImage& rows);

private:
    BmpLayout layout_;
    QList<QRgb> colours_;
    std::vector<RunLengthPlace> places_;  // by row, the first at row 0
};
