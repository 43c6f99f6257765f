// JPEG pages through libjpeg-turbo: scanlines in order, cut to the columns
// asked for (jpeg_crop_scanline), rows above them skipped without their
// inverse transform (jpeg_skip_scanlines), and the overview decoded at 1/2,
// 1/4 or 1/8 of the size by the decoder itself. Reading on below the last
// row read goes on where decoding stands.

#include "picture/scanrows.h"
#include "platform/text1251.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A progressive page is held as coefficients while it decodes: two bytes a
// sample, the whole page. Beyond this it is refused as too large.
constexpr int64_t kMostCoefficientBytes = int64_t(384) << 20;

// The widest block of pixels a component's sample stands for (8 pixels,
// twice subsampled).
constexpr int kEdgeColumns = 16;

struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    bool CutShort;  // the data ended early: libjpeg only warns and fills in grey
};

[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->Jump, 1); }
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->CutShort = true;
}

class JpegRows final : public ScanRows {
public:
    JpegRows() {
        jpeg_std_error(&error_.Manager);
        error_.Manager.error_exit = OnJpegError;
        error_.Manager.emit_message = OnJpegMessage;
        decoder_.err = &error_.Manager;
    }
    ~JpegRows() override {
        if (created_) jpeg_destroy_decompress(&decoder_);
        if (file_) std::fclose(file_);
    }
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    ScanProblem Open(const std::string& path) {
        file_ = std::fopen(ToUtf8(path).c_str(), "rbe");
        if (!file_) return ScanProblem::NoFile;
        if (setjmp(error_.Jump)) return ScanProblem::Damaged;
        jpeg_create_decompress(&decoder_);
        created_ = true;
        jpeg_stdio_src(&decoder_, file_);
        jpeg_read_header(&decoder_, TRUE);
        width_ = int(decoder_.image_width);
        height_ = int(decoder_.image_height);
        if (!PageSizeAccepted(width_, height_)) return ScanProblem::TooLarge;
        switch (decoder_.jpeg_color_space) {
            case JCS_GRAYSCALE:
            case JCS_RGB:
            case JCS_YCbCr: break;
            case JCS_CMYK:
            case JCS_YCCK: cmyk_ = true; break;
            default: return ScanProblem::Unsupported;
        }
        adobeInverted_ = decoder_.saw_Adobe_marker;
        if (jpeg_has_multiple_scans(&decoder_) && CoefficientBytes() > kMostCoefficientBytes) return ScanProblem::TooLarge;
        jpeg_abort_decompress(&decoder_);
        return ScanProblem::None;
    }

    ScanProblem Read(const QRect& part, uint8_t* to, size_t stride) override {
        try {
            // Went on from where decoding stands when it is at or above the
            // part and its columns hold the part's; otherwise started anew.
            const bool goesOn = started_ && scale_ == 1 && part.top() >= int(decoder_.output_scanline) &&
                                part.left() >= cropLeft_ && part.right() < cropLeft_ + cropWidth_;
            // A block's width more on either side than asked for: at the
            // crop's edges the decoder has no neighbours to smooth the
            // colours with, so those columns are not kept.
            const int left = std::max(0, part.left() - kEdgeColumns);
            const int right = std::min(width_, part.left() + part.width() + kEdgeColumns);
            if (!goesOn && !Begin(1, left, right - left)) return ScanProblem::Damaged;
            line_.resize(size_t(cropWidth_) * Channels());
            if (!Skip(part.top())) return ScanProblem::Damaged;
            for (int i = 0; i < part.height(); ++i)
                if (!NextLine(to + size_t(i) * stride, part.left() - cropLeft_, part.width())) return ScanProblem::Damaged;
            return ScanProblem::None;
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
    }

    ScanProblem Stream(QSize atLeast, QSize& streamed, const RowSink& sink) override {
        try {
            int scale = 1;
            while (scale < 8 && int64_t(width_) / (scale * 2) >= atLeast.width() &&
                   int64_t(height_) / (scale * 2) >= atLeast.height())
                scale *= 2;
            if (!Begin(scale, 0, 0)) return ScanProblem::Damaged;
            streamed = QSize(int(decoder_.output_width), int(decoder_.output_height));
            line_.resize(size_t(streamed.width()) * Channels());
            std::vector<uint8_t> row(size_t(streamed.width()) * 3);
            for (int y = 0; y < streamed.height(); ++y) {
                if (!NextLine(row.data(), 0, streamed.width())) return ScanProblem::Damaged;
                if (!sink(y, row.data())) break;
            }
            started_ = false;  // a reduced decode is no place to go on from
            return ScanProblem::None;
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
    }

private:
    int64_t CoefficientBytes() const {
        int64_t bytes = 0;
        for (int c = 0; c < decoder_.num_components; ++c) {
            const jpeg_component_info& component = decoder_.comp_info[c];
            const int64_t across = (int64_t(width_) * component.h_samp_factor + decoder_.max_h_samp_factor * 8 - 1) /
                                   (decoder_.max_h_samp_factor * 8);
            const int64_t down = (int64_t(height_) * component.v_samp_factor + decoder_.max_v_samp_factor * 8 - 1) /
                                 (decoder_.max_v_samp_factor * 8);
            bytes += across * down * 64 * 2;
        }
        return bytes;
    }

    size_t Channels() const { return cmyk_ ? 4 : 3; }

    // Starts decoding at the file's start, at 1/scale of the size, cut to
    // the columns [left, left + width) (all for a width of 0).
    bool Begin(int scale, int left, int width) {
        started_ = false;
        scale_ = scale;
        cropLeft_ = left;
        cropWidth_ = width;
        if (!StartDecoding()) return false;
        started_ = true;
        return true;
    }

    // libjpeg may jump out of here: the arguments live in members.
    bool StartDecoding() {
        if (setjmp(error_.Jump)) return false;
        jpeg_abort_decompress(&decoder_);
        error_.CutShort = false;
        if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
        jpeg_stdio_src(&decoder_, file_);
        jpeg_read_header(&decoder_, TRUE);
        decoder_.out_color_space = cmyk_ ? JCS_CMYK : JCS_RGB;
        decoder_.scale_num = 1;
        decoder_.scale_denom = unsigned(scale_);
        jpeg_start_decompress(&decoder_);
        JDIMENSION cropLeft = JDIMENSION(cropLeft_);
        JDIMENSION cropWidth = cropWidth_ > 0 ? JDIMENSION(cropWidth_) : decoder_.output_width;
        // The decoder widens the columns to whole blocks on the left.
        if (cropWidth < decoder_.output_width) jpeg_crop_scanline(&decoder_, &cropLeft, &cropWidth);
        else cropLeft = 0;
        cropLeft_ = int(cropLeft);
        cropWidth_ = int(cropWidth);
        return true;
    }

    bool Skip(int row) {
        skipTo_ = JDIMENSION(row);
        if (!SkipLines()) return StopOnError();
        return true;
    }

    // To skipTo_; libjpeg may jump out of here.
    bool SkipLines() {
        if (setjmp(error_.Jump)) return false;
        const JDIMENSION rows = skipTo_ - decoder_.output_scanline;
        return rows == 0 || (jpeg_skip_scanlines(&decoder_, rows) == rows && !error_.CutShort);
    }

    // The next line, columns [from, from + count) of the cropped line.
    bool NextLine(uint8_t* to, int from, int count) {
        if (!ReadLine()) return StopOnError();
        const uint8_t* pixel = line_.data() + size_t(from) * Channels();
        if (!cmyk_) {
            std::memcpy(to, pixel, size_t(count) * 3);
            return true;
        }
        // Adobe's CMYK JPEGs store the inks inverted; others as they are.
        for (int x = 0; x < count; ++x, pixel += 4, to += 3) {
            int c = pixel[0], m = pixel[1], y = pixel[2], k = pixel[3];
            if (!adobeInverted_) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            to[0] = uint8_t(c * k / 255);
            to[1] = uint8_t(m * k / 255);
            to[2] = uint8_t(y * k / 255);
        }
        return true;
    }

    // Into line_; libjpeg may jump out of here.
    bool ReadLine() {
        if (setjmp(error_.Jump)) return false;
        JSAMPROW row = line_.data();
        return jpeg_read_scanlines(&decoder_, &row, 1) == 1 && !error_.CutShort;
    }

    bool StopOnError() {
        started_ = false;
        return false;
    }

    JpegError error_{};
    jpeg_decompress_struct decoder_{};
    bool created_ = false;
    FILE* file_ = nullptr;
    bool cmyk_ = false;
    bool adobeInverted_ = false;
    bool started_ = false;
    int scale_ = 1;
    int cropLeft_ = 0;
    int cropWidth_ = 0;
    JDIMENSION skipTo_ = 0;
    std::vector<uint8_t> line_;
};

}  // namespace

std::unique_ptr<ScanRows> OpenJpegRows(const std::string& path, ScanProblem& problem) {
    auto rows = std::make_unique<JpegRows>();
    problem = rows->Open(path);
    if (problem != ScanProblem::None) return nullptr;
    return rows;
}
