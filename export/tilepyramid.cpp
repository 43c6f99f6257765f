#include "export/tilepyramid.h"

#include "export/bandpipeline.h"
#include "export/tilefolder.h"
#include "export/tilework.h"

#include <algorithm>
#include <cerrno>

// A lower level: its rows made from the level above, gathered 256 at a
// time. One slot is enough: it fills at half the pace of the level above,
// whose tiles are queued before it and keep every encoder busy while its
// own are written.
struct TilePyramid::Level {
    Level(const TileLevels& levels, int level)
        : Reducer(levels, level), Height(levels.Height(level)), Slot(size_t(kTileSide) * size_t(Reducer.Width())) {}
    LevelReducer Reducer;
    int64_t Height;
    std::vector<uint32_t> Slot;
    TileWork::Batch Batch;
    int Rows = 0;  // rows in the slot
    int64_t TileRow = 0;
};

namespace {

// The tiles of rows rows of a level, from its tile row tileRow on.
void CutTiles(TileWork& work, TileWork::Batch& batch, const uint32_t* pixels, int64_t width, int rows, int level,
              int64_t tileRow, const char* extension) {
    for (int64_t x = 0; x * kTileSide < width; ++x) {
        TileWork::Job job;
        job.Pixels = pixels + x * kTileSide;
        job.Stride = size_t(width);
        job.Width = int(std::min<int64_t>(kTileSide, width - x * kTileSide));
        job.Height = rows;
        job.Path = std::to_string(level) + "/" + std::to_string(x) + "/" + std::to_string(tileRow) + "." + extension;
        job.Of = &batch;
        work.Add(std::move(job));
    }
}

}  // namespace

TilePyramid::TilePyramid(const std::vector<PlacedPicture>& pictures, const MapRectangle& area, TileFormat format,
                         int quality, int threads)
    : pictures_(pictures), area_(area), levels_(area.Width, area.Height), format_(format), quality_(quality),
      threads_(threads) {}

TilePyramid::~TilePyramid() = default;

std::vector<size_t> TilePyramid::Failed() const { return renderer_ ? renderer_->Failed() : std::vector<size_t>(); }

bool TilePyramid::Write(TileFolder& folder, const std::function<bool(int64_t, int64_t)>& progress) {
    const int top = levels_.Top();
    for (int level = 0; level <= top; ++level) {
        if (!folder.MakeFolder(std::to_string(level))) return error_ = folder.Error(), false;
        for (int64_t x = 0; x < levels_.Columns(level); ++x)
            if (!folder.MakeFolder(std::to_string(level) + "/" + std::to_string(x))) return error_ = folder.Error(), false;
    }
    const int64_t width = levels_.Width(top), height = levels_.Height(top);
    BandLimits limits;
    limits.OutputBytes = size_t(kTileSide) * size_t(width) * 4;  // one band, one row of tiles
    // Run-length pictures are kept whole between bands up to this: the
    // pyramid's memory stays within a few hundred megabytes.
    limits.KeptBytes = size_t(64) << 20;
    renderer_ = std::make_unique<BandRenderer>(pictures_, area_, 100, 0u, BandCompositor::Direction::Down, limits);

    std::vector<std::unique_ptr<Level>> lower;  // lower[k] is level k
    for (int level = 0; level < top; ++level) lower.push_back(std::make_unique<Level>(levels_, level));
    const char* extension = TileEncoder::Extension(format_);
    // Declared after what its jobs read, so it ends (and drops what it has
    // not started) before that goes.
    TileWork work(folder.Fd(), format_, quality_, threads_);

    // A row of level k + 1 (pixels of the top, sums below it) goes down the
    // levels as far as it makes rows.
    const std::function<void(int, const PixelSums*, const uint32_t*)> feed = [&](int k, const PixelSums* above,
                                                                                 const uint32_t* pixels) {
        if (k < 0) return;
        Level& level = *lower[size_t(k)];
        if (!(pixels ? level.Reducer.TakePixels(pixels) : level.Reducer.Take(above))) return;
        if (level.Rows == 0) work.Wait(level.Batch);  // the slot's last tiles are written
        level.Reducer.Pixels(level.Slot.data() + size_t(level.Rows) * size_t(level.Reducer.Width()));
        ++level.Rows;
        if (level.Rows == kTileSide || level.Reducer.MadeRows() == level.Height) {
            CutTiles(work, level.Batch, level.Slot.data(), level.Reducer.Width(), level.Rows, k, level.TileRow++,
                     extension);
            level.Rows = 0;
        }
        feed(k - 1, level.Reducer.Row(), nullptr);
    };

    TileWork::Batch topBatch;
    bool stopped = false;
    const bool written = RunBandPipeline(*renderer_, [&](const OutputBand& band) {
        CutTiles(work, topBatch, band.Pixels.data(), width, band.Rows, top, band.First / kTileSide, extension);
        // Bands are whole rows of tiles, an even number of rows, so a
        // row's pair is in the same band.
        for (int r = 0; r < band.Rows; ++r) feed(top - 1, nullptr, band.Pixels.data() + size_t(r) * size_t(width));
        // The band is made again into once this returns.
        work.Wait(topBatch);
        stopped = !progress(band.First + band.Rows, height);
        return work.Error() == 0 && !stopped;
    });
    work.WaitAll();
    error_ = work.Error() != 0 ? work.Error() : stopped ? ECANCELED : 0;
    return written && error_ == 0;
}
