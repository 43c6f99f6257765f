/*
 * Opens a page file and decides by its size in pixels how much of it stays in memory. A page
 * within the bound is decoded once and later reads are crops of that copy; a larger one keeps only
 * a reduced overview and goes back to the open file for each rectangle. Reading problems leave
 * here as std::runtime_error with a message that names the file.
 */
#include "windows/cutter/cutterpage.h"

#include "picture/croppicture.h"
#include "picture/scanpage.h"
#include "platform/text1251.h"

#include <stdexcept>

std::string PageProblemMessage(const std::string& path, ScanProblem problem) {
    return Text1251("Не удалось прочитать картинку:\n") + path + "\n" + ScanProblemText(problem);
}

CutterPage::CutterPage(const std::string& path, int64_t wholeBound) : path_(path) {
    ScanProblem problem = ScanProblem::None;
    std::unique_ptr<ScanPage> page = ScanPage::Open(path, problem);
    if (!page) throw std::runtime_error(PageProblemMessage(path, problem));
    size_ = page->Size();
    // Widened before multiplying: a 40000 × 40000 page needs 6,400,000,000 bytes, more than an int
    // holds.
    const int64_t bytes = int64_t(size_.width()) * size_.height() * 4;
    if (bytes <= wholeBound) {
        QImage pixels;
        problem = page->Region(QRect(QPoint(0, 0), size_), pixels);
        if (problem != ScanProblem::None) throw std::runtime_error(PageProblemMessage(path, problem));
        // Three bytes a pixel, as read: the cut-out copies from it as it is.
        whole_ = std::move(pixels);
        // A 4096 × 1000 page is reduced to 2048 × 500; one that fits already is kept as it is, not
        // enlarged.
        overview_ = std::max(size_.width(), size_.height()) <= kOverviewSide
                        ? whole_
                        : whole_.scaled(kOverviewSide, kOverviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        problem = page->Overview(QSize(kOverviewSide, kOverviewSide), overview_);
        // A null overview without a reported problem counts as Damaged, so that a large page is
        // not accepted with nothing to show.
        if (problem != ScanProblem::None || overview_.isNull())
            throw std::runtime_error(
                PageProblemMessage(path, problem == ScanProblem::None ? ScanProblem::Damaged : problem));
    }
    // Kept open for a cut of the whole page.
    file_ = std::move(page);
}

CutterPage::~CutterPage() = default;

double CutterPage::OverviewScale() const {
    return size_.width() > 0 ? double(overview_.width()) / size_.width() : 1.0;
}

QImage CutterPage::Read(const QRect& part) {
    if (IsWhole()) return CropPicture(whole_, {part.x(), part.y(), part.width(), part.height()});
    QImage pixels;
    const ScanProblem problem = file_->Region(part, pixels);
    if (problem != ScanProblem::None) throw std::runtime_error(PageProblemMessage(path_, problem));
    return pixels;
}
