#include "export/tileencoder.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace {

// zlib's fastest level with the Sub filter: on photographic tiles 4 times
// libpng's default speed for files 18 % larger (see docs/DESIGN.md).
constexpr int kPngLevel = 1;
constexpr int kPngFilter = PNG_FILTER_SUB;

void AppendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// libjpeg reports errors by calling error_exit, which must not return.
struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};
[[noreturn]] void JpegExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->Jump, 1); }
void JpegMessage(j_common_ptr) {}

// c over white with alpha a, rounded.
uint32_t OverWhite(uint32_t c, uint32_t a) { return (c * a + 255 * (255 - a) + 127) / 255; }

}  // namespace

bool TileEncoder::Encode(const uint32_t* pixels, size_t stride, int width, int height, std::vector<uint8_t>& out) {
    out.clear();
    bool opaque = width == kTileSide && height == kTileSide;
    if (opaque)
        for (int y = 0; y < height && opaque; ++y) {
            const uint32_t* line = pixels + size_t(y) * stride;
            for (int x = 0; x < width; ++x)
                if (line[x] < 0xFF000000u) {
                    opaque = false;
                    break;
                }
        }
    if (!opaque) {
        // Padding is background: transparent in PNG, and JPEG lays
        // everything over white.
        padded_.assign(size_t(kTileSide) * kTileSide, 0);
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + size_t(y) * stride, width, padded_.begin() + ptrdiff_t(y) * kTileSide);
        if (format_ == TileFormat::Jpeg)
            for (uint32_t& p : padded_) {
                const uint32_t a = p >> 24;
                if (a == 255) continue;
                p = 0xFF000000u | OverWhite(p >> 16 & 0xFF, a) << 16 | OverWhite(p >> 8 & 0xFF, a) << 8 | OverWhite(p & 0xFF, a);
            }
        pixels = padded_.data(), stride = kTileSide;
    }
    return format_ == TileFormat::Png ? EncodePng(pixels, stride, opaque, out) : EncodeJpeg(pixels, stride, out);
}

bool TileEncoder::EncodePng(const uint32_t* pixels, size_t stride, bool opaque, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    bool done = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_set_write_fn(png, &out, AppendBytes, NoFlush);
        png_set_IHDR(png, info, kTileSide, kTileSide, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, kPngLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilter);
        png_write_info(png, info);
        // Our pixels are 0xAARRGGBB words: B, G, R, A in memory; an opaque
        // tile's alpha is dropped as filler.
        png_set_bgr(png);
        if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int y = 0; y < kTileSide; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(y) * stride));
        png_write_end(png, info);
        done = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return done;
}

bool TileEncoder::EncodeJpeg(const uint32_t* pixels, size_t stride, std::vector<uint8_t>& out) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegExit;
    error.Manager.output_message = JpegMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the jump point: what the jump comes back to must not be
    // changed after it.
    volatile bool done = false;
    if (!setjmp(error.Jump)) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kTileSide;
        info.image_height = kTileSide;
        // libjpeg-turbo takes our B, G, R, A words as they are.
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality_, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(pixels + size_t(info.next_scanline) * stride));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        done = true;
    }
    jpeg_destroy_compress(&info);
    if (done) out.assign(buffer, buffer + size);
    std::free(buffer);
    return done;
}
