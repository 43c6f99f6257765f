/*
 * Shows one rectangle, shown_, of either an image in memory or a page fetched through reader_;
 * whether reader_ is set picks the path everywhere. Loading replaces the source and resets the
 * rectangle, while moving it only sets stale_ and asks for a repaint. Painting never touches
 * picture_, which Picture() alone rebuilds.
 */
#include "windows/cutter/cutterimage.h"

#include "picture/croppicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

// Read around what is in sight, so that a scroll of a few steps needs no read.
constexpr int kSightMargin = 512;

}  // namespace

CutterImage::CutterImage(QWidget* parent) : QWidget(parent) { SetControlSize(105, 105); }

void CutterImage::SetPicture(const QImage& picture) {
    hasPicture_ = true;
    source_ = picture;
    reader_ = nullptr;
    pageSize_ = picture.size();
    shown_ = {0, 0, picture.width(), picture.height()};
    picture_ = picture;  // shared, not copied
    stale_ = false;
    sight_ = QImage();
    update();
}

void CutterImage::SetPageInFile(QSize size, PageReader reader) {
    hasPicture_ = true;
    source_ = QImage();
    reader_ = std::move(reader);
    pageSize_ = size;
    shown_ = {0, 0, size.width(), size.height()};
    picture_ = QImage();
    stale_ = true;
    sight_ = QImage();
    update();
}

void CutterImage::ShowPart(const QImage& source, const CropRectangle& rect) {
    // After SetPageInFile the source argument is ignored, until SetPicture clears the reader.
    if (reader_) return ShowPartOfFile(rect);
    source_ = source;
    shown_ = rect;
    stale_ = true;
    update();
}

void CutterImage::ShowPartOfFile(const CropRectangle& rect) {
    shown_ = rect;
    stale_ = true;
    update();
}

const QImage& CutterImage::Picture() {
    if (stale_) {
        if (!HasPicture() || shown_.IsEmpty())
            picture_ = QImage();
        else if (reader_)
            picture_ = reader_(QRect(shown_.Left, shown_.Top, shown_.Width, shown_.Height));
        else
            picture_ = CropPicture(source_, shown_);
        // Reached only when the copy or read did not throw, so after a failure the next call tries
        // again.
        stale_ = false;
    }
    return picture_;
}

void CutterImage::SetControlSize(int32_t width, int32_t height) {
    controlWidth_ = width;
    controlHeight_ = height;
    // Only the widget is held at zero; the recorded size keeps its sign, so -5 followed by +10
    // gives 5, not 10.
    resize(std::max(width, 0), std::max(height, 0));
}

void CutterImage::ChangeControlSize(int32_t dWidth, int32_t dHeight) {
    SetControlSize(Add32(controlWidth_, dWidth), Add32(controlHeight_, dHeight));
}

void CutterImage::paintEvent(QPaintEvent* event) {
    if (!HasPicture() || shown_.IsEmpty()) return;
    const QRect area = event->rect() & QRect(0, 0, shown_.Width, shown_.Height);
    if (area.isEmpty()) return;
    QPainter painter(this);
    if (reader_) return PaintFromFile(painter, area);
    const QRect covered = CoveredPart(source_, shown_) & area;
    // White shows wherever the cut-out reaches past the source.
    if (covered != area) painter.fillRect(area, Qt::white);
    if (covered.isEmpty()) return;
    const QRect from(shown_.Left + covered.x(), shown_.Top + covered.y(), covered.width(), covered.height());
    painter.drawImage(covered.topLeft(), source_, from);
}

void CutterImage::PaintFromFile(QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::white);
    // The part of the page in sight, in page pixels (64-bit: the cut-out may
    // lie anywhere in the 32-bit plane).
    const int64_t left = int64_t(shown_.Left) + area.x();
    const int64_t top = int64_t(shown_.Top) + area.y();
    const QRect page(QPoint(0, 0), pageSize_);
    // Tested in 64 bits before the casts below: past this line both corners fit in an int.
    if (left >= page.width() || top >= page.height() || left + area.width() <= 0 || top + area.height() <= 0) return;
    const QRect wanted = QRect(int(left), int(top), area.width(), area.height()) & page;
    // The cached part is kept in page coordinates, so moving the cut-out leaves it usable. A new
    // load clears sight_ but not its rectangle, hence the null test.
    if (!sightInPage_.contains(wanted) || sight_.isNull()) {
        // With wanted at x 3000 and 800 wide, the read spans 2488 to 4311, clipped to the page.
        sightInPage_ = wanted.adjusted(-kSightMargin, -kSightMargin, kSightMargin, kSightMargin) & page;
        try {
            sight_ = reader_(sightInPage_);
        } catch (...) {
            // Painting tells nothing: the save says why the page cannot be read.
            sight_ = QImage();
            sightInPage_ = QRect();
            return;
        }
    }
    // Back to control coordinates: with shown_.Left at -20, page column 0 is drawn at x 20.
    const QPoint at(int(wanted.x() - int64_t(shown_.Left)), int(wanted.y() - int64_t(shown_.Top)));
    painter.drawImage(at, sight_, wanted.translated(-sightInPage_.topLeft()));
}
