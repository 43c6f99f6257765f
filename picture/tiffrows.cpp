// TIFF pages through libtiff's RGBA interface, which reads a rectangle from
// the strips or tiles it meets (each decoded once a read) and knows every
// photometric kind and compression libtiff has: palette, grey, 16-bit,
// CMYK, YCbCr/JPEG, LZW, Deflate, PackBits. A page whose single strip or
// tile would itself be too large to hold is refused as too large.

#include "picture/scanrows.h"
#include "platform/text1251.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// What one strip or tile may take decoded (libtiff holds one whole).
constexpr int64_t kMostChunkBytes = int64_t(256) << 20;

void Silence() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

class TiffRows final : public ScanRows {
public:
    ~TiffRows() override {
        if (tiff_) TIFFClose(tiff_);
    }

    ScanProblem Open(const std::string& path) {
        Silence();
        // "m": read, not mapped: a mapped file would count the pages read
        // against the process however large the page.
        tiff_ = TIFFOpen(ToUtf8(path).c_str(), "rm");
        if (!tiff_) return ScanProblem::Damaged;
        // Except uncompressed tiles: libtiff reads those unmapped with a
        // byte count check that refuses every tile of a sound file, mapped
        // it takes them from the file as they stand (only the tiles read
        // are touched).
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
        if (TIFFIsTiled(tiff_) && compression == COMPRESSION_NONE) {
            TIFFClose(tiff_);
            tiff_ = TIFFOpen(ToUtf8(path).c_str(), "r");
            if (!tiff_) return ScanProblem::Damaged;
        }
        uint32_t width = 0, height = 0;
        if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height))
            return ScanProblem::Damaged;
        if (!PageSizeAccepted(width, height)) return width == 0 || height == 0 ? ScanProblem::Damaged : ScanProblem::TooLarge;
        width_ = int(width);
        height_ = int(height);
        char why[1024] = {};
        if (!TIFFRGBAImageOK(tiff_, why)) return ScanProblem::Unsupported;
        uint16_t bits = 8;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
        // libtiff places a column offset in samples, not bytes or bits: right
        // only for 8-bit samples. And a grey or palette page with more than
        // one sample a pixel (grey and alpha) it steps across wrongly past the
        // columns read. Those pages are read whole rows wide.
        wholeRows_ = bits != 8 || (SamplesPerPixel() > 1 && OneColourSample());
        const int64_t chunk = TIFFIsTiled(tiff_) ? int64_t(TIFFTileSize64(tiff_)) : int64_t(TIFFStripSize64(tiff_));
        if (chunk <= 0) return ScanProblem::Damaged;
        if (chunk > kMostChunkBytes) return ScanProblem::TooLarge;
        uint32_t chunkRows = 0;
        if (TIFFIsTiled(tiff_)) TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &chunkRows);
        else TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &chunkRows);
        chunkRows_ = int(std::clamp<uint32_t>(chunkRows, 1, uint32_t(height_)));
        return ScanProblem::None;
    }

    ScanProblem Read(const QRect& part, uint8_t* to, size_t stride) override {
        try {
            if (wholeRows_ && part.width() < width_) return ReadWholeRows(part, to, stride);
            // Whole strips or tiles a band, where they fit: one cut across
            // one would decode it twice.
            int bandRows = int(std::clamp<int64_t>(kScanBandBytes / (int64_t(part.width()) * 4), 1, part.height()));
            if (bandRows > chunkRows_ && bandRows < part.height()) bandRows -= bandRows % chunkRows_;
            std::vector<uint32_t> raster(size_t(part.width()) * size_t(bandRows));
            for (int done = 0; done < part.height(); done += bandRows) {
                const int count = std::min(bandRows, part.height() - done);
                if (!ReadBand(part.left(), part.top() + done, part.width(), count, raster.data()))
                    return ScanProblem::Damaged;
                for (int y = 0; y < count; ++y) {
                    const uint32_t* from = raster.data() + size_t(y) * size_t(part.width());
                    uint8_t* line = to + size_t(done + y) * stride;
                    for (int x = 0; x < part.width(); ++x, line += 3) {
                        line[0] = uint8_t(TIFFGetR(from[x]));
                        line[1] = uint8_t(TIFFGetG(from[x]));
                        line[2] = uint8_t(TIFFGetB(from[x]));
                    }
                }
            }
            return ScanProblem::None;
        } catch (const std::bad_alloc&) {
            return ScanProblem::NoMemory;
        }
    }

private:
    int SamplesPerPixel() const {
        uint16_t samples = 1;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        return samples;
    }

    // Whether libtiff reads the page as grey or palette (as it decides when
    // the file does not say).
    bool OneColourSample() {
        char why[1024] = {};
        TIFFRGBAImage image{};
        if (!TIFFRGBAImageBegin(&image, tiff_, 1, why)) return true;
        const uint16_t photometric = image.photometric;
        TIFFRGBAImageEnd(&image);
        return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
               photometric == PHOTOMETRIC_PALETTE;
    }

    ScanProblem ReadWholeRows(const QRect& part, uint8_t* to, size_t stride) {
        const size_t rowBytes = size_t(width_) * 3;
        const int bandRows = int(std::clamp<int64_t>(kScanBandBytes / int64_t(rowBytes), 1, part.height()));
        std::vector<uint8_t> band(rowBytes * size_t(bandRows));
        for (int done = 0; done < part.height(); done += bandRows) {
            const int count = std::min(bandRows, part.height() - done);
            const ScanProblem problem = Read(QRect(0, part.top() + done, width_, count), band.data(), rowBytes);
            if (problem != ScanProblem::None) return problem;
            for (int y = 0; y < count; ++y)
                std::memcpy(to + size_t(done + y) * stride, band.data() + size_t(y) * rowBytes + size_t(part.left()) * 3,
                            size_t(part.width()) * 3);
        }
        return ScanProblem::None;
    }

    bool ReadBand(int left, int top, int width, int height, uint32_t* raster) {
        char why[1024] = {};
        TIFFRGBAImage image{};
        if (!TIFFRGBAImageBegin(&image, tiff_, 1, why)) return false;
        image.req_orientation = ORIENTATION_TOPLEFT;
        image.row_offset = top;
        image.col_offset = left;
        const int read = TIFFRGBAImageGet(&image, raster, uint32_t(width), uint32_t(height));
        TIFFRGBAImageEnd(&image);
        return read != 0;
    }

    TIFF* tiff_ = nullptr;
    bool wholeRows_ = false;
    int chunkRows_ = 1;  // rows a strip or tile
};

}  // namespace

std::unique_ptr<ScanRows> OpenTiffRows(const std::string& path, ScanProblem& problem) {
    auto rows = std::make_unique<TiffRows>();
    problem = rows->Open(path);
    if (problem != ScanProblem::None) return nullptr;
    return rows;
}
