// PNG pages row by row through libpng: rows are decoded in order and only
// the columns asked for are kept; reading on below the last row goes on
// where decoding stands, anything above starts the file again. Interlaced
// pages are decoded pass by pass, keeping only the rows asked for.

#include "picture/scanrows.h"
#include "platform/text1251.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

class PngRows final : public ScanRows {
public:
    ~PngRows() override { Close(); }

    // Opens the file and reads its header; the problem, or None.
    ScanProblem Open(const std::string& path) {
        file_ = std::fopen(ToUtf8(path).c_str(), "rbe");
        if (!file_) return ScanProblem::NoFile;
        if (!Start()) {
            // A header claiming a size beyond the bound says so, whatever
            // follows it.
            const png_uint_32 width = png_ && info_ ? png_get_image_width(png_, info_) : 0;
            const png_uint_32 height = png_ && info_ ? png_get_image_height(png_, info_) : 0;
            return width > 0 && height > 0 && !PageSizeAccepted(width, height) ? ScanProblem::TooLarge
                                                                                : ScanProblem::Damaged;
        }
        if (!PageSizeAccepted(width_, height_)) return ScanProblem::TooLarge;
        try {
            scratch_.resize(size_t(width_) * 3);
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
        return ScanProblem::None;
    }

    ScanProblem Read(const QRect& part, uint8_t* to, size_t stride) override {
        try {
            if (interlaced_) return ReadInterlaced(part, to, stride);
            if (part.top() < nextRow_ && !Start()) return ScanProblem::Damaged;
            for (int row = nextRow_; row < part.top(); ++row)
                if (!ReadRow(scratch_.data())) return ScanProblem::Damaged;
            for (int i = 0; i < part.height(); ++i) {
                if (!ReadRow(scratch_.data())) return ScanProblem::Damaged;
                std::memcpy(to + size_t(i) * stride, scratch_.data() + size_t(part.left()) * 3, size_t(part.width()) * 3);
            }
            return ScanProblem::None;
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
    }

private:
    void Close() {
        if (png_) png_destroy_read_struct(&png_, &info_, nullptr);
        png_ = nullptr;
        info_ = nullptr;
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    // (Re)starts decoding at the file's start, every transform set so that
    // a row comes out as 8-bit RGB. False for a file libpng refuses.
    bool Start() {
        if (png_) png_destroy_read_struct(&png_, &info_, nullptr);
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        nextRow_ = 0;
        return std::fseek(file_, 0, SEEK_SET) == 0 && StartPng(png_, info_, file_, width_, height_, interlaced_);
    }

    // Everything libpng may jump out of lives here, with no object that
    // needs destroying.
    static bool StartPng(png_structp png, png_infop info, FILE* file, int& width, int& height, bool& interlaced) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, file);
        // Our own bound on the size, told as such, instead of libpng's.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        width = int(std::min<png_uint_32>(w, PNG_UINT_31_MAX));
        height = int(std::min<png_uint_32>(h, PNG_UINT_31_MAX));
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        if (interlaced) png_set_interlace_handling(png);
        png_read_update_info(png, info);
        return png_get_rowbytes(png, info) == size_t(width) * 3;
    }

    static bool ReadPngRow(png_structp png, uint8_t* row) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_read_row(png, row, nullptr);
        return true;
    }

    bool ReadRow(uint8_t* row) {
        if (!ReadPngRow(png_, row)) return false;
        ++nextRow_;
        return true;
    }

    // Every pass runs over the whole page; each adds its pixels to the rows
    // it passes, so the rows asked for are kept whole-width until the last.
    ScanProblem ReadInterlaced(const QRect& part, uint8_t* to, size_t stride) {
        if (!Start()) return ScanProblem::Damaged;
        std::vector<uint8_t> rows(size_t(width_) * 3 * size_t(part.height()));
        const int passes = png_set_interlace_handling(png_);
        for (int pass = 0; pass < passes; ++pass)
            for (int row = 0; row < height_; ++row) {
                const bool kept = row >= part.top() && row <= part.bottom();
                uint8_t* line = kept ? rows.data() + size_t(row - part.top()) * size_t(width_) * 3 : scratch_.data();
                if (!ReadPngRow(png_, line)) return ScanProblem::Damaged;
            }
        nextRow_ = height_;
        for (int i = 0; i < part.height(); ++i)
            std::memcpy(to + size_t(i) * stride, rows.data() + (size_t(i) * size_t(width_) + size_t(part.left())) * 3,
                        size_t(part.width()) * 3);
        return ScanProblem::None;
    }

    FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool interlaced_ = false;
    int nextRow_ = 0;
    std::vector<uint8_t> scratch_;
};

}  // namespace

std::unique_ptr<ScanRows> OpenPngRows(const std::string& path, ScanProblem& problem) {
    auto rows = std::make_unique<PngRows>();
    problem = rows->Open(path);
    if (problem != ScanProblem::None) return nullptr;
    return rows;
}
