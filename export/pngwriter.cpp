#include "export/pngwriter.h"

#include <png.h>

#include <cstring>

// libpng reports its own errors by a long jump; every call into it goes
// through Guarded, which has nothing of ours to unwind.
struct PngWriter::Png {
    png_structp Write = nullptr;
    png_infop Info = nullptr;
    ExportFile* File = nullptr;
};

namespace {

// zlib's level 3 with the Sub filter: larger files than libpng's own
// choice, but the compressor no longer dominates the export's time.
constexpr int kCompressionLevel = 3;

void WriteBytes(png_structp png, png_bytep data, size_t size) {
    // A failed write is remembered by the file; libpng goes on and the
    // picture is refused at the end.
    static_cast<ExportFile*>(png_get_io_ptr(png))->Write(data, size);
}

void Flush(png_structp) {}

[[noreturn]] void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warning(png_structp, png_const_charp) {}

template <class Call>
bool Guarded(png_structp png, Call call) {
    if (setjmp(png_jmpbuf(png))) return false;
    call();
    return true;
}

}  // namespace

PngWriter::~PngWriter() {
    if (png_) png_destroy_write_struct(&png_->Write, &png_->Info);
    delete png_;
}

bool PngWriter::Holds(int64_t width, int64_t height) const {
    return width >= 1 && height >= 1 && width <= int64_t(PNG_UINT_31_MAX) && height <= int64_t(PNG_UINT_31_MAX);
}

bool PngWriter::Begin(ExportFile& file, int64_t width, int64_t height) {
    if (!Holds(width, height)) return false;
    png_ = new Png;
    png_->File = &file;
    png_->Write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (!png_->Write) return false;
    png_->Info = png_create_info_struct(png_->Write);
    if (!png_->Info) return false;
    width_ = width;
    png_structp png = png_->Write;
    png_infop info = png_->Info;
    return Guarded(png, [&] {
        png_set_write_fn(png, &file, WriteBytes, Flush);
        // libpng refuses pictures wider or taller than a million pixels
        // unless told otherwise; maps are larger.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, kCompressionLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_write_info(png, info);
        // Our pixels are 0xAARRGGBB words: B, G, R, A in memory.
        png_set_bgr(png);
    });
}

bool PngWriter::WriteBand(const uint32_t* pixels, int rows) {
    if (!png_ || !png_->Write) return false;
    rows_.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) rows_[size_t(i)] = reinterpret_cast<const uint8_t*>(pixels + size_t(i) * size_t(width_));
    png_structp png = png_->Write;
    png_bytepp list = const_cast<png_bytepp>(rows_.data());
    return Guarded(png, [&] { png_write_rows(png, list, png_uint_32(rows)); }) && !png_->File->Failed();
}

bool PngWriter::Finish() {
    if (!png_ || !png_->Write) return false;
    png_structp png = png_->Write;
    png_infop info = png_->Info;
    return Guarded(png, [&] { png_write_end(png, info); }) && !png_->File->Failed();
}
