/*
 * Makes pictures from fixed formulas and writes them out as BMP, PNG, JPEG and TIFF, so equal
 * arguments give equal pixels and a test can compare what it reads with the QImage it began with.
 * Each writer depends on the pixel layout it is handed: WriteRle8 needs a colour table,
 * WriteInterlacedPng and WriteJpeg need three bytes a pixel, and WriteTiff chooses its samples
 * from the image format. A writer opens, fills and closes its file within one call, and no state
 * passes between calls.
 */
#pragma once
// Scanned pages of every kind the page reader takes, written by the formats'
// own libraries (as scanners and archives write them), and pictures to make
// them from: a pattern in which every pixel differs from its neighbours, so a
// region off by a pixel shows.

#include <QColor>
#include <QImage>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace scanfixtures {

inline QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 lets the last column reach 255: five columns get 0, 63, 127,
            // 191, 255. With a width of one the max avoids a division by zero.
            line[x * 3] = uchar(x * 255 / std::max(1, width - 1));
            line[x * 3 + 1] = uchar(y * 255 / std::max(1, height - 1));
            // The product makes the step vary with the place: one pixel right adds 37 + y, one
            // down adds 101 + x, modulo 256. At x = 2, y = 3 the sum is 74 + 303 + 6 = 383, stored
            // as 127.
            line[x * 3 + 2] = uchar((x * 37 + y * 101 + x * y) & 0xFF);
        }
    }
    return image;
}

// Smooth enough for JPEG to keep it close, with detail at every scale.
inline QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Stays within 28 to 228, so the conversion to uchar cannot wrap.
            line[x * 3] = uchar(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            line[x * 3 + 1] = uchar(y * 255 / std::max(1, height - 1));
            // A chequerboard of 16-pixel squares adds hard edges to the two smooth channels: 40 at
            // (0, 0), 200 at (16, 0).
            line[x * 3 + 2] = uchar(((x / 16 + y / 16) % 2) ? 200 : 40);
        }
    }
    return image;
}

// 256 colours, each index far from its neighbours'.
inline QImage Indexed(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    // Red equals the index, so no two entries are alike; index 1 is (1, 73, 151), index 2 is (2,
    // 146, 46).
    for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, (i * 73) & 0xFF, (i * 151) & 0xFF));
    image.setColorTable(colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.scanLine(y)[x] = uchar((x * 3 + y * 29 + (x * y) % 7) & 0xFF);
    return image;
}

// One byte a pixel, the format that WriteTiff recognises as grey.
inline QImage Grey(int width, int height) {
    return Pattern(width, height).convertToFormat(QImage::Format_Grayscale8);
}

// Gives an empty string for a file that cannot be opened, just as for an empty one.
inline std::string Bytes(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

inline void Put(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// An RLE8 BMP of an indexed picture: every pixel a run of one.
inline void WriteRle8(const QImage& indexed, const std::string& path) {
    std::string palette;
    for (QRgb colour : indexed.colorTable())
        palette += {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), '\0'};
    std::string codes;
    // A positive height in a BMP header means the bottom row is stored first, so the rows are
    // walked upwards.
    for (int y = indexed.height() - 1; y >= 0; --y) {
        // Each pixel is a pair of count 1 and index. A count of zero would start an escape code,
        // such as the 0 0 that ends each row: indices 7 and 9 become 1 7 1 9 0 0.
        for (int x = 0; x < indexed.width(); ++x) codes += {'\1', char(indexed.constScanLine(y)[x])};
        codes += {'\0', '\0'};
    }
    // The escape 0 1 marks the end of the bitmap.
    codes += {'\0', '\1'};
    // File header, info header, then four bytes a colour: 256 colours put the pixel codes at 14 +
    // 40 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    std::string bytes(offset, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        // BMP numbers are little-endian whatever the machine: 1078 is stored as 36 04 00 00 in
        // hex.
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(v >> (8 * k));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, offset + uint32_t(codes.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(indexed.width()));
    put32(22, uint32_t(indexed.height()));
    bytes[26] = 1, bytes[28] = 8;
    // Compression 1 declares RLE8, which is why the size of the codes has to be given below.
    put32(30, 1);
    put32(34, uint32_t(codes.size()));
    put32(46, 256);
    bytes.replace(14 + 40, palette.size(), palette);
    Put(path, bytes + codes);
}

inline void WriteInterlacedPng(const QImage& rgb, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // Adam7 goes over the picture in several passes, so libpng gets all the rows at once. The cast
    // only satisfies its non-const pointer type; writing does not change the pixels.
    for (int y = 0; y < rgb.height(); ++y) rows.push_back(const_cast<png_bytep>(rgb.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

enum class JpegKind { Baseline, Progressive, Grey, Cmyk };

inline void WriteJpeg(const QImage& rgb, JpegKind kind, const std::string& path) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = JDIMENSION(rgb.width());
    encoder.image_height = JDIMENSION(rgb.height());
    encoder.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    encoder.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; quality and progression come
    // after, or the defaults would overwrite them.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    // Four bytes a pixel is enough for the widest kind, CMYK.
    std::vector<uint8_t> line(size_t(rgb.width()) * 4);
    while (encoder.next_scanline < encoder.image_height) {
        const uchar* from = rgb.constScanLine(int(encoder.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar* p = from + x * 3;
            if (kind == JpegKind::Grey) line[size_t(x)] = uchar((p[0] + p[1] + p[2]) / 3);
            else if (kind == JpegKind::Cmyk)  // as Adobe writes it: inverted inks
                for (int c = 0; c < 4; ++c) line[size_t(x) * 4 + size_t(c)] = c < 3 ? p[c] : 255;
            else std::memcpy(&line[size_t(x) * 3], p, 3);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    // Writes out what the encoder still buffers, so it must come before fclose.
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::fclose(file);
}

// Tiled decides which size counts: Tile when true, RowsPerStrip when false. TIFF wants tile sides
// in multiples of 16.
struct TiffKind {
    bool Tiled = false;
    int RowsPerStrip = 0;  // strips
    int Tile = 16;  // tiles, a side
    uint16_t Compression = COMPRESSION_NONE;
};

// An RGB, grey (16-bit when sixteen) or palette TIFF of the picture.
inline void WriteTiff(const QImage& picture, const TiffKind& kind, const std::string& path, bool sixteen = false) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    const bool palette = picture.format() == QImage::Format_Indexed8;
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    const int samples = palette || grey ? 1 : 3;
    const int bits = sixteen ? 16 : 8;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 palette ? PHOTOMETRIC_PALETTE : grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.Compression);
    std::vector<uint16_t> red(256), green(256), blue(256);
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            const QRgb colour = picture.colorTable()[i];
            // TIFF colour maps hold 16-bit values; times 257 stretches 0..255 exactly onto
            // 0..65535.
            red[size_t(i)] = uint16_t(qRed(colour) * 257);
            green[size_t(i)] = uint16_t(qGreen(colour) * 257);
            blue[size_t(i)] = uint16_t(qBlue(colour) * 257);
        }
        // libtiff takes the map's length from BITSPERSAMPLE, so that is set first: 8 bits mean 256
        // entries a channel.
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const size_t pixelBytes = size_t(samples * bits / 8);
    // Copies one pixel into a tile or line buffer; the source has one byte a sample even when the
    // output has two.
    auto pixelsOf = [&](int y, int x, uint8_t* to) {
        const uchar* from = picture.constScanLine(y) + size_t(x) * size_t(samples);
        for (int s = 0; s < samples; ++s) {
            if (sixteen) {
                // Both bytes come out equal, 0xAB giving 0xABAB, so byte order makes no difference
                // to the value.
                const uint16_t v = uint16_t(from[s] * 257);
                std::memcpy(to + s * 2, &v, 2);
            } else {
                to[s] = from[s];
            }
        }
    };
    if (kind.Tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kind.Tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kind.Tile));
        std::vector<uint8_t> tile(size_t(kind.Tile) * size_t(kind.Tile) * pixelBytes);
        for (int ty = 0; ty < picture.height(); ty += kind.Tile)
            for (int tx = 0; tx < picture.width(); tx += kind.Tile) {
                // Edge tiles may reach past the picture: at width 40 and side 16 the third tile
                // has 8 real columns. Clearing keeps the previous tile's pixels out of the rest.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(picture.height(), ty + kind.Tile); ++y)
                    for (int x = tx; x < std::min(picture.width(), tx + kind.Tile); ++x)
                        pixelsOf(y, x, &tile[(size_t(y - ty) * size_t(kind.Tile) + size_t(x - tx)) * pixelBytes]);
                TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kind.RowsPerStrip));
        std::vector<uint8_t> line(size_t(picture.width()) * pixelBytes);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) pixelsOf(y, x, &line[size_t(x) * pixelBytes]);
            TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0);
        }
    }
    TIFFClose(tiff);
}

// A grey page with an opaque alpha sample beside each grey one, as image
// editors save grey pictures with transparency.
inline void WriteGreyAlphaTiff(const QImage& grey, int rowsPerStrip, const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(grey.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(grey.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(2));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // Names the second sample as alpha that has not been multiplied into the grey.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    std::vector<uint8_t> line(size_t(grey.width()) * 2);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // Reads one byte a pixel, so the picture must be 8-bit grey.
            line[size_t(x) * 2] = grey.constScanLine(y)[x];
            line[size_t(x) * 2 + 1] = 255;
        }
        TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
}

}  // namespace scanfixtures
