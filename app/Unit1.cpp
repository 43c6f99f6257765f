#include "app/Unit1.h"

#include "app/picturetile.h"
#include "app/tilepixelcache.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/text1251.h"
#include "platform/windowframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <climits>

TForm1* Form1 = nullptr;

namespace {

// The size and place the window is made with, those of its outer frame.
constexpr QRect kCreationFrame(210, 152, 928, 480);

int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, 0, INT_MAX)); }

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QAbstractScrollArea(parent),
      pixels_(std::make_unique<TilePixelCache>([this](bool resized) { TilePixelsArrived(resized); })) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Window);
    // Both bars track: the view follows the thumb while it is dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(8);
    move(kCreationFrame.topLeft());
    resize(kCreationFrame.size());
    // The tiles' hints show whatever window is active, as hints of a window
    // do on the desktop the program was made for (Qt shows them only for the
    // active window).
    setAttribute(Qt::WA_AlwaysShowToolTips);
    FormCreate();
}

TForm1::~TForm1() {
    // Readings under way hand nothing to tiles that are gone.
    pixels_.reset();
}

void TForm1::FormCreate() { setWindowTitle(ToQString(Application::Title())); }

void TForm1::showEvent(QShowEvent* event) {
    // Still where it was made (start-up ended early, before the layout):
    // the frame a window manager draws counts in that size. Placed now, as
    // it is about to be mapped, since a window made on the server any
    // earlier would take back its old geometry from the server's events.
    if (!shownBefore_ && pos() == kCreationFrame.topLeft() && size() == kCreationFrame.size())
        SetOuterGeometry(this, kCreationFrame);
    shownBefore_ = true;
    QAbstractScrollArea::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The map view is the main window: closing it ends the program, whatever
    // the other windows say to being closed. (While a box blocks this window
    // its close request comes through RequestEnd straight away.)
    QWidget::closeEvent(event);
    if (event->isAccepted()) Application::RequestEnd();
}

PictureTile* TForm1::AddTile() {
    // (0, 0) of what is visible, as for any position set now.
    tiles_.push_back(std::make_unique<PictureTile>(static_cast<TileOwner&>(*this)));
    PictureTile* tile = tiles_.back().get();
    TileMoved();
    return tile;
}

void TForm1::DestroyTile(PictureTile* tile) {
    const auto found = std::find_if(tiles_.begin(), tiles_.end(), [tile](const auto& t) { return t.get() == tile; });
    if (found == tiles_.end()) return;
    pixels_->Forget(tile);
    tiles_.erase(found);
    gridStale_ = true;
    if (tiles_.empty())
        UpdateScrollRange();
    else
        TileMoved();
}

void TForm1::DestroyAllTiles() {
    pixels_->ForgetAll();
    tiles_.clear();
    gridStale_ = true;
    // Nothing lies beyond the client area any more: back to the origin now,
    // so that tiles made next are placed in unscrolled coordinates.
    UpdateScrollRange();
}

QPoint TForm1::ScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

int TForm1::HorzScrollPosition() const { return horizontalScrollBar()->value(); }

int TForm1::VertScrollPosition() const { return verticalScrollBar()->value(); }

void TForm1::ScrollTo(int x, int y) {
    UpdateScrollRange();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void TForm1::TileMoved() {
    gridStale_ = true;
    // A field step moves every tile: gather the range work into one pass when
    // the event ends. The scroll position, and with it every tile's client
    // position, stays put until then, so reads and writes stay consistent.
    if (!rangeUpdatePosted_) {
        rangeUpdatePosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { UpdateScrollRange(); }, Qt::QueuedConnection);
        viewport()->update();
    }
}

void TForm1::RepaintTiles() { viewport()->update(); }

TilePixelKeeper& TForm1::Pixels() { return *pixels_; }

void TForm1::UpdateScrollRange() {
    rangeUpdatePosted_ = false;
    // Only what lies right of and below the origin can be scrolled into view.
    int64_t right = 0;
    int64_t bottom = 0;
    for (const auto& tile : tiles_) {
        right = std::max(right, tile->FieldX() + tile->Width());
        bottom = std::max(bottom, tile->FieldY() + tile->Height());
    }
    // Showing one bar narrows the other side; Qt settles that through a
    // resize, which comes back here.
    const QSize visible = viewport()->size();
    horizontalScrollBar()->setPageStep(std::max(1, visible.width()));
    verticalScrollBar()->setPageStep(std::max(1, visible.height()));
    horizontalScrollBar()->setRange(0, ClampToInt(right - visible.width()));
    verticalScrollBar()->setRange(0, ClampToInt(bottom - visible.height()));
    viewport()->update();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void TForm1::scrollContentsBy(int, int) { viewport()->update(); }

void TForm1::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const QPoint scrolled = ScrollPosition();
    const QSize visible = viewport()->size();
    // Pixels are read for the visible part and half as much again on every
    // side, so that scrolling finds them ready.
    const int64_t marginX = visible.width() / 2;
    const int64_t marginY = visible.height() / 2;
    const int64_t nearLeft = int64_t(scrolled.x()) - marginX;
    const int64_t nearTop = int64_t(scrolled.y()) - marginY;
    const int64_t nearRight = int64_t(scrolled.x()) + visible.width() + marginX;
    const int64_t nearBottom = int64_t(scrolled.y()) + visible.height() + marginY;
    for (PictureTile* tile : TilesMeeting(int64_t(scrolled.x()) + exposed.x(), int64_t(scrolled.y()) + exposed.y(),
                                          int64_t(scrolled.x()) + exposed.x() + exposed.width(),
                                          int64_t(scrolled.y()) + exposed.y() + exposed.height())) {
        if (!tile->PixelsInMemory()) continue;
        painter.drawImage(QPoint(int(tile->FieldX() - scrolled.x()), int(tile->FieldY() - scrolled.y())), tile->Pixels());
    }
    // What is on screen is read before the margin.
    pixels_->BeginScan();
    for (PictureTile* tile : NearestFirst(nearLeft, nearTop, nearRight, nearBottom)) pixels_->Near(tile);
    pixels_->EndScan();
}

std::vector<PictureTile*> TForm1::NearestFirst(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const int64_t centreX = left + (right - left) / 2;
    const int64_t centreY = top + (bottom - top) / 2;
    std::vector<std::pair<int64_t, PictureTile*>> near;  // distance from the centre, tile
    const std::vector<PictureTile*> meeting = TilesMeeting(left, top, right, bottom);
    // Of tiles as near, the one on top first: where the bound stops the
    // reading, what shows is what covers the rest.
    for (auto it = meeting.rbegin(); it != meeting.rend(); ++it) {
        PictureTile* tile = *it;
        const int64_t tileRight = tile->FieldX() + tile->Width();
        const int64_t tileBottom = tile->FieldY() + tile->Height();
        const int64_t dx = std::max<int64_t>({0, tile->FieldX() - centreX, centreX - tileRight});
        const int64_t dy = std::max<int64_t>({0, tile->FieldY() - centreY, centreY - tileBottom});
        near.emplace_back(dx + dy, tile);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PictureTile*> tiles;
    tiles.reserve(near.size());
    for (const auto& [distance, tile] : near) tiles.push_back(tile);
    return tiles;
}

PictureTile* TForm1::TileAt(QPoint clientPoint) const {
    const QPoint scrolled = ScrollPosition();
    const int64_t x = int64_t(clientPoint.x()) + scrolled.x();
    const int64_t y = int64_t(clientPoint.y()) + scrolled.y();
    for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
        const PictureTile& tile = **it;
        if (x >= tile.FieldX() && x < tile.FieldX() + tile.Width() && y >= tile.FieldY() &&
            y < tile.FieldY() + tile.Height())
            return it->get();
    }
    return nullptr;
}

bool TForm1::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A drag shows its own hint by the pointer.
        if (leftDown_) return true;
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowTileHint(help->pos(), help->globalPos());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press always starts afresh, even if the last release never came.
    leftDown_ = true;
    QToolTip::hideText();
    // Esc must reach the drag even when another window holds the keyboard
    // (without a window manager a click activates nothing).
    grabKeyboard();
    emit LeftPressed(event->position().toPoint(), event->globalPosition().toPoint());
}

// The second press of a quick double click picks and drags as the first did.
void TForm1::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    if (!leftDown_) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        // The button went up where its release did not reach us.
        mouseReleaseEvent(event);
        return;
    }
    emit LeftDragged(event->globalPosition().toPoint());
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    if (!leftDown_ || (event->button() != Qt::LeftButton && (event->buttons() & Qt::LeftButton))) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    leftDown_ = false;
    releaseKeyboard();
    emit LeftReleased();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (leftDown_ && event->key() == Qt::Key_Escape) {
        emit DragCancelled();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TForm1::ShowTileHint(QPoint clientPoint, QPoint globalPoint) {
    // The tile on top under the mouse decides, as the topmost control would.
    const PictureTile* tile = TileAt(clientPoint);
    if (!tile || !tile->ShowHint() || tile->Hint().empty()) {
        QToolTip::hideText();
        return;
    }
    const QPoint scrolled = ScrollPosition();
    const QRect area(int(tile->FieldX() - scrolled.x()), int(tile->FieldY() - scrolled.y()), tile->Width(),
                     tile->Height());
    ShowHintText(globalPoint, ToQString(tile->Hint()), viewport(), area);
}

void TForm1::TilePixelsArrived(bool resized) {
    if (resized)
        TileMoved();
    else
        viewport()->update();
}

void TForm1::LoadVisiblePixels() {
    // Before the window is first shown its viewport has no size yet; the
    // window's own size covers it.
    const QPoint scrolled = ScrollPosition();
    const QSize visible = viewport()->size().expandedTo(size());
    pixels_->BeginScan();
    for (PictureTile* tile : NearestFirst(scrolled.x(), scrolled.y(), int64_t(scrolled.x()) + visible.width(),
                                          int64_t(scrolled.y()) + visible.height()))
        pixels_->Near(tile);
    pixels_->EndScanNow();
}

std::vector<PictureTile*> TForm1::TilesMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (gridStale_) {
        std::vector<TileGrid::Bounds> bounds;
        bounds.reserve(tiles_.size());
        for (const auto& tile : tiles_) bounds.push_back({tile->FieldX(), tile->FieldY(), tile->Width(), tile->Height()});
        grid_.Rebuild(bounds);
        gridStale_ = false;
    }
    std::vector<uint32_t> candidates;
    grid_.Find(left, top, right, bottom, candidates);
    std::vector<PictureTile*> meeting;
    for (const uint32_t index : candidates) {
        PictureTile* tile = tiles_[index].get();
        if (!tile->HasPicture()) continue;
        if (tile->FieldX() >= right || tile->FieldY() >= bottom || tile->FieldX() + tile->Width() <= left ||
            tile->FieldY() + tile->Height() <= top)
            continue;
        meeting.push_back(tile);
    }
    return meeting;
}

void TForm1::SetPixelCacheBound(int64_t bytes) { pixels_->SetBound(bytes); }

int64_t TForm1::PixelCacheBound() const { return pixels_->Bound(); }

int64_t TForm1::LargestPicture() { return TilePixelCache::LargestPicture(); }

int64_t TForm1::PixelCacheBytes() const { return pixels_->Bytes(); }
