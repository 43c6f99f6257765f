#include "picture/pagecut.h"

#include "lib/paths.h"
#include "picture/bmpfilewriter.h"
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "picture/scanpage.h"
#include "platform/text1251.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// The most a row of pieces may take to be read as one band; a taller or
// wider one is read piece by piece instead.
constexpr int64_t kMostBandBytes = int64_t(128) << 20;

struct Target {
    std::string Path;  // where the piece is written
    bool Existed = false;
};

// Where each piece goes, looked up before anything is written.
std::vector<Target> Targets(const PagePlan& plan) {
    PictureFinder finder;
    std::vector<Target> targets;
    targets.reserve(plan.Pieces.size());
    for (const PlannedPiece& piece : plan.Pieces) {
        const std::string path = PicturePath(piece.Name);
        Target target;
        if (NamesPictureFile(path)) {
            target.Existed = !finder.Find(path).empty();
            target.Path = finder.WritePath(path);
        } else {
            target.Path = path;  // cannot be written: told when its turn comes
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

class PieceWriter {
public:
    PieceWriter(const PagePlan& plan, ExistingPictures existing, const PageCutProgress& progress)
        : plan_(plan), targets_(Targets(plan)), existing_(existing), progress_(progress) {}

    bool GoOn() {
        if (progress_ && !progress_(done_, plan_.Pieces.size())) {
            outcome_.Result = PageCutOutcome::End::Stopped;
            return false;
        }
        return true;
    }

    // Whether piece index is kept as it is, not written.
    bool Keeps(size_t index) const { return targets_[index].Existed && existing_ == ExistingPictures::Keep; }

    // Writes piece index from its pixels; false ends the cut.
    bool Write(size_t index, const QImage& pixels) {
        if (!GoOn()) return false;
        const Target& target = targets_[index];
        ++done_;
        if (Keeps(index)) {
            outcome_.Kept.push_back(index);
            return true;
        }
        if (NamesPictureFile(target.Path)) ForceFolders(ExtractFolder(target.Path));
        if (!NamesPictureFile(target.Path) || !WriteBmpFile(pixels, target.Path)) {
            outcome_.Result = PageCutOutcome::End::WriteFailed;
            outcome_.Path = target.Path;
            return false;
        }
        outcome_.Written.push_back(index);
        return true;
    }

    void ReadFailed(ScanProblem problem) {
        outcome_.Result = problem == ScanProblem::None ? PageCutOutcome::End::Stopped : PageCutOutcome::End::ReadFailed;
        outcome_.Problem = problem;
    }

    // Done, or every picture this cut made removed again.
    PageCutOutcome Finish() {
        if (outcome_.Result != PageCutOutcome::End::Done) {
            for (size_t index : outcome_.Written)
                if (!targets_[index].Existed) ::unlink(ToUtf8(targets_[index].Path).c_str());
            outcome_.Written.clear();
            outcome_.Kept.clear();
        }
        return std::move(outcome_);
    }

private:
    const PagePlan& plan_;
    std::vector<Target> targets_;
    ExistingPictures existing_;
    const PageCutProgress& progress_;
    size_t done_ = 0;
    PageCutOutcome outcome_;
};

// The pieces of one row share their rows of the page.
struct PieceRow {
    int Top = 0;
    int Height = 0;
    size_t First = 0;
    size_t Count = 0;
};

std::vector<PieceRow> PieceRows(const PagePlan& plan) {
    std::vector<PieceRow> rows;
    for (size_t i = 0; i < plan.Pieces.size(); ++i) {
        const PlannedPiece& piece = plan.Pieces[i];
        if (rows.empty() || plan.Pieces[rows.back().First].Row != piece.Row)
            rows.push_back({piece.InPage.top(), piece.InPage.height(), i, 0});
        ++rows.back().Count;
    }
    return rows;
}

// A row of pieces at a time, the rows it shares with the row above moved up
// in the band instead of read again.
bool CutByBands(ScanPage& page, const PagePlan& plan, PieceWriter& writer) {
    const std::vector<PieceRow> rows = PieceRows(plan);
    int tallest = 0;
    for (const PieceRow& row : rows) tallest = std::max(tallest, row.Height);
    const QRect area = plan.Area;
    const size_t stride = size_t(area.width()) * 3;
    std::vector<uint8_t> band(stride * size_t(tallest));
    int bandTop = 0;
    int bandBottom = 0;  // rows [bandTop, bandBottom) of the page are in the band
    for (const PieceRow& row : rows) {
        if (!writer.GoOn()) return false;
        int kept = 0;
        if (row.Top >= bandTop && row.Top < bandBottom) {
            kept = std::min(bandBottom, row.Top + row.Height) - row.Top;
            std::memmove(band.data(), band.data() + size_t(row.Top - bandTop) * stride, size_t(kept) * stride);
        }
        const QRect rest(area.left(), row.Top + kept, area.width(), row.Height - kept);
        const ScanProblem problem = page.Read(rest, band.data() + size_t(kept) * stride, stride);
        if (problem != ScanProblem::None) {
            writer.ReadFailed(problem);
            return false;
        }
        bandTop = row.Top;
        bandBottom = row.Top + row.Height;
        for (size_t i = row.First; i < row.First + row.Count; ++i) {
            const QRect in = plan.Pieces[i].InPage;
            const QImage pixels(band.data() + size_t(in.left() - area.left()) * 3, in.width(), in.height(),
                                qsizetype(stride), QImage::Format_RGB888);
            if (!writer.Write(i, pixels)) return false;
        }
    }
    return true;
}

bool CutByPieces(ScanPage& page, const PagePlan& plan, PieceWriter& writer) {
    for (size_t i = 0; i < plan.Pieces.size(); ++i) {
        if (!writer.GoOn()) return false;
        if (writer.Keeps(i)) {  // not read for nothing
            if (!writer.Write(i, QImage())) return false;
            continue;
        }
        QImage pixels;
        const ScanProblem problem = page.Region(plan.Pieces[i].InPage, pixels);
        if (problem != ScanProblem::None) {
            writer.ReadFailed(problem);
            return false;
        }
        if (!writer.Write(i, pixels)) return false;
    }
    return true;
}

}  // namespace

std::vector<size_t> ExistingPieces(const PagePlan& plan) {
    const std::vector<Target> targets = Targets(plan);
    std::vector<size_t> existing;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].Existed) existing.push_back(i);
    return existing;
}

PageCutOutcome CutPage(ScanPage& page, const PagePlan& plan, ExistingPictures existing, const PageCutProgress& progress) {
    PieceWriter writer(plan, existing, progress);
    try {
        int tallest = 0;
        for (const PlannedPiece& piece : plan.Pieces) tallest = std::max(tallest, piece.InPage.height());
        if (int64_t(plan.Area.width()) * 3 * tallest <= kMostBandBytes) CutByBands(page, plan, writer);
        else CutByPieces(page, plan, writer);
    } catch (const std::bad_alloc&) {
        writer.ReadFailed(ScanProblem::NoMemory);
    }
    return writer.Finish();
}
