#include "windows/mapview/mapview.h"

#include "picture/mapzoom.h"
#include "windows/mapview/picturetile.h"
#include "windows/mapview/reducedtiles.h"
#include "windows/mapview/tilepixelcache.h"
#include "windows/mapview/zoomkeys.h"
#include "windows/mapview/zoomoverlay.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/text1251.h"
#include "platform/windowframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <climits>


namespace {

// The size and place the window is made with, those of its outer frame.
constexpr QRect kCreationFrame(210, 152, 928, 480);

int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, 0, INT_MAX)); }

// Places whose pixels have not come yet, at a zoom other than 100 %.
const QColor kWaitingBox(200, 200, 200);
// The colour of a few reduced pixels shown as one.
QRgb AverageOf(const QImage& pixels) {
    int64_t red = 0, green = 0, blue = 0;
    const int count = pixels.width() * pixels.height();
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    return qRgb(int(red / count), int(green / count), int(blue / count));
}

// One notch of an ordinary mouse wheel.
constexpr int kWheelStep = 120;

}  // namespace

MapView::MapView(QWidget* parent)
    : QAbstractScrollArea(parent),
      pixels_(std::make_unique<TilePixelCache>([this](bool resized) { TilePixelsArrived(resized); })),
      reduced_(std::make_unique<ReducedTiles>([this] { viewport()->update(); })) {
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
    overlay_ = new ZoomOverlay(viewport());
    InstallZoomKeys(this, this);
    StartUp();
}

MapView::~MapView() {
    // Readings under way hand nothing to tiles that are gone.
    reduced_.reset();
    pixels_.reset();
}

void MapView::StartUp() { setWindowTitle(ToQString(Application::Title())); }

void MapView::PrepareWholeMap() {
    ++prepareRun_;
    // Once the view is shown and its first paint done: its size gives the
    // whole map's level, and the first screenful comes before anything else.
    prepareOwed_ = true;
    if (isVisible()) QTimer::singleShot(0, this, [this, run = prepareRun_] { PrepareWholeMapFrom(0, -1, run); });
}

void MapView::PrepareWholeMapFrom(size_t from, int level, uint64_t run) {
    if (run != prepareRun_) {
        // The tiles went, or another opening began: what was asked goes.
        reduced_->PrepareDone();
        return;
    }
    if (from == 0) {
        prepareOwed_ = false;
        if (zoom_ < 1.0) return;  // zoomed out already: the view asks for itself
        level = MapZoom::ReducedLevel(WholeMapZoom());
        if (level < 1 || !reduced_->CanPrepare()) return;
        // Keys taken now stay until the tiles change: refiled first, since
        // refiling forgets them.
        RefileTiles();
    }
    // In slices: the user-interface thread takes each path's key, and a
    // map of 100,000 pictures must not hold it up.
    constexpr size_t kSlice = 8192;
    const size_t to = std::min(tiles_.size(), from + kSlice);
    for (size_t index = from; index < to; ++index)
        reduced_->Prepare(uint32_t(index), *tiles_[index], level, tiles_.size());
    if (to < tiles_.size())
        QTimer::singleShot(0, this, [this, to, level, run] { PrepareWholeMapFrom(to, level, run); });
    else
        reduced_->PrepareDone();
}

void MapView::showEvent(QShowEvent* event) {
    // Still where it was made (start-up ended early, before the layout):
    // the frame a window manager draws counts in that size. Placed now, as
    // it is about to be mapped, since a window made on the server any
    // earlier would take back its old geometry from the server's events.
    if (!shownBefore_ && pos() == kCreationFrame.topLeft() && size() == kCreationFrame.size())
        SetOuterGeometry(this, kCreationFrame);
    shownBefore_ = true;
    QAbstractScrollArea::showEvent(event);
    if (prepareOwed_) QTimer::singleShot(0, this, [this, run = prepareRun_] { PrepareWholeMapFrom(0, -1, run); });
}

void MapView::closeEvent(QCloseEvent* event) {
    // The map view is the main window: closing it ends the program, whatever
    // the other windows say to being closed. (While a box blocks this window
    // its close request comes through RequestEnd straight away.)
    QWidget::closeEvent(event);
    if (event->isAccepted()) Application::RequestEnd();
}

PictureTile* MapView::AddTile() {
    // (0, 0) of what is visible, as for any position set now.
    tiles_.push_back(std::make_unique<PictureTile>(static_cast<TileOwner&>(*this)));
    PictureTile* tile = tiles_.back().get();
    TileMoved();
    return tile;
}

PictureTile* MapView::InsertTile(const PictureTile* above) {
    const auto place = std::find_if(tiles_.begin(), tiles_.end(), [above](const auto& t) { return t.get() == above; });
    auto made = tiles_.insert(place, std::make_unique<PictureTile>(static_cast<TileOwner&>(*this)));
    PictureTile* tile = made->get();
    TileMoved();
    return tile;
}

void MapView::DestroyTile(PictureTile* tile) {
    const auto found = std::find_if(tiles_.begin(), tiles_.end(), [tile](const auto& t) { return t.get() == tile; });
    if (found == tiles_.end()) return;
    pixels_->Forget(tile);
    if (onTop_ == tile) onTop_ = nullptr;
    tiles_.erase(found);
    gridStale_ = true;
    if (tiles_.empty())
        UpdateScrollRange();
    else
        TileMoved();
}

void MapView::DestroyAllTiles() {
    ++prepareRun_;
    prepareOwed_ = false;
    pixels_->ForgetAll();
    reduced_->CancelPending();
    onTop_ = nullptr;
    tiles_.clear();
    gridStale_ = true;
    // A new map starts at 100 %.
    zoom_ = 1.0;
    // Nothing lies beyond the client area any more: back to the origin now,
    // so that tiles made next are placed in unscrolled coordinates.
    UpdateScrollRange();
}

int64_t MapView::BarX() const { return horizontalScrollBar()->value(); }

int64_t MapView::BarY() const { return verticalScrollBar()->value(); }

QPoint MapView::ScrollPosition() const {
    // The map pixel at the corner: a tile's left plus this is its map position at any zoom.
    return {int(std::clamp<int64_t>(MapZoom::ToMap(BarX(), zoom_), INT_MIN, INT_MAX)),
            int(std::clamp<int64_t>(MapZoom::ToMap(BarY(), zoom_), INT_MIN, INT_MAX))};
}

int MapView::HorzScrollPosition() const { return ScrollPosition().x(); }

int MapView::VertScrollPosition() const { return ScrollPosition().y(); }

void MapView::ScrollTo(int x, int y) {
    UpdateScrollRange();
    horizontalScrollBar()->setValue(ClampToInt(MapZoom::ToView(x, zoom_)));
    verticalScrollBar()->setValue(ClampToInt(MapZoom::ToView(y, zoom_)));
}

MapZoom::Rect MapView::PicturesArea() const {
    MapZoom::Rect area{INT64_MAX, INT64_MAX, 0, 0};
    for (const auto& tile : tiles_) {
        if (!tile->HasPicture() || tile->Width() <= 0 || tile->Height() <= 0) continue;
        const int64_t right = tile->FieldX() + tile->Width();
        const int64_t bottom = tile->FieldY() + tile->Height();
        if (right <= 0 || bottom <= 0) continue;
        area.Left = std::min(area.Left, std::max<int64_t>(0, tile->FieldX()));
        area.Top = std::min(area.Top, std::max<int64_t>(0, tile->FieldY()));
        area.Right = std::max(area.Right, right);
        area.Bottom = std::max(area.Bottom, bottom);
    }
    return area.Empty() ? MapZoom::Rect{} : area;
}

double MapView::WholeMapZoom() const {
    // As large as fits with no scroll bar; ZoomWholeMap narrows it should a
    // bar come all the same.
    const QSize most = maximumViewportSize();
    return MapZoom::Fit(PicturesArea(), most.width(), most.height());
}

void MapView::SetZoom(double z, QPoint anchor) {
    z = std::clamp(z, MapZoom::kLeast, MapZoom::kMost);
    const int64_t x = MapZoom::AnchoredScroll(BarX(), anchor.x(), zoom_, z);
    const int64_t y = MapZoom::AnchoredScroll(BarY(), anchor.y(), zoom_, z);
    const bool changed = z != zoom_;
    if (changed) reduced_->CancelPending();
    zoom_ = z;
    zooming_ = true;
    UpdateScrollRange();
    horizontalScrollBar()->setValue(ClampToInt(x));
    verticalScrollBar()->setValue(ClampToInt(y));
    zooming_ = false;
    viewport()->update();
    overlay_->Flash(MapZoom::PercentOf(zoom_));
}

void MapView::ZoomIn() { SetZoom(MapZoom::StepIn(zoom_), viewport()->rect().center()); }

void MapView::ZoomOut() { SetZoom(MapZoom::StepOut(zoom_, WholeMapZoom()), viewport()->rect().center()); }

void MapView::ZoomActualSize() { SetZoom(1.0, viewport()->rect().center()); }

void MapView::RenewReducedPicture(const std::string& path) { reduced_->Renew(path); }

void MapView::ZoomWholeMap() {
    const MapZoom::Rect area = PicturesArea();
    const auto fitsNow = [&] {
        const QSize visible = viewport()->size();
        return MapZoom::Fit(area, visible.width(), visible.height());
    };
    SetZoom(WholeMapZoom(), QPoint(0, 0));
    // A scroll bar that came with the new range narrows the view: fit again.
    // (With no range left the bars go, though the view is not yet wider.)
    const auto barsNeeded = [&] { return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0; };
    for (int again = 0; again < 2 && barsNeeded() && fitsNow() < zoom_; ++again) SetZoom(fitsNow(), QPoint(0, 0));
    // The rectangle of every picture comes to the corner.
    zooming_ = true;
    horizontalScrollBar()->setValue(ClampToInt(MapZoom::ToView(area.Left, zoom_)));
    verticalScrollBar()->setValue(ClampToInt(MapZoom::ToView(area.Top, zoom_)));
    zooming_ = false;
}

void MapView::TileMoved() {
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

void MapView::RepaintTiles() { viewport()->update(); }

TilePixelKeeper& MapView::Pixels() { return *pixels_; }

void MapView::UpdateScrollRange() {
    rangeUpdatePosted_ = false;
    // Only what lies right of and below the origin can be scrolled into view.
    int64_t right = 0;
    int64_t bottom = 0;
    for (const auto& tile : tiles_) {
        right = std::max(right, tile->FieldX() + tile->Width());
        bottom = std::max(bottom, tile->FieldY() + tile->Height());
    }
    right = MapZoom::ToView(right, zoom_);
    bottom = MapZoom::ToView(bottom, zoom_);
    // Showing one bar narrows the other side; Qt settles that through a
    // resize, which comes back here. What fits with no bar at all needs
    // none, though the bars shown now narrow the view.
    const QSize most = maximumViewportSize();
    const bool fitsBare = right <= most.width() && bottom <= most.height();
    const QSize visible = fitsBare ? most : viewport()->size();
    horizontalScrollBar()->setPageStep(std::max(1, visible.width()));
    verticalScrollBar()->setPageStep(std::max(1, visible.height()));
    horizontalScrollBar()->setRange(0, ClampToInt(right - visible.width()));
    verticalScrollBar()->setRange(0, ClampToInt(bottom - visible.height()));
    viewport()->update();
}

void MapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void MapView::scrollContentsBy(int, int) {
    // What was asked for places scrolled away need not come first (a change
    // of zoom asks that once for itself).
    if (zoom_ < 1.0 && !zooming_) reduced_->CancelPending();
    viewport()->update();
}

void MapView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    if (zoom_ != 1.0) {
        PaintZoomed(painter, exposed);
        return;
    }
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

QRect MapView::PlaceOf(const PictureTile& tile) const {
    const int64_t left = MapZoom::ToView(tile.FieldX(), zoom_) - BarX();
    const int64_t top = MapZoom::ToView(tile.FieldY(), zoom_) - BarY();
    // However small the zoom, a picture keeps a pixel to show it is there.
    const int64_t width = std::max<int64_t>(1, MapZoom::ToView(tile.FieldX() + tile.Width(), zoom_) - BarX() - left);
    const int64_t height = std::max<int64_t>(1, MapZoom::ToView(tile.FieldY() + tile.Height(), zoom_) - BarY() - top);
    const auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
    return {clamp(left), clamp(top), clamp(width), clamp(height)};
}

void MapView::PaintZoomed(QPainter& painter, const QRect& exposed) {
    // The map pixels that meet the exposed part.
    const int64_t left = MapZoom::ToMap(BarX() + exposed.left(), zoom_);
    const int64_t top = MapZoom::ToMap(BarY() + exposed.top(), zoom_);
    const int64_t right = MapZoom::ToMap(BarX() + exposed.right(), zoom_) + 1;
    const int64_t bottom = MapZoom::ToMap(BarY() + exposed.bottom(), zoom_) + 1;
    const std::vector<uint32_t> meeting = IndexesMeeting(left, top, right, bottom);
    if (zoom_ < 1.0) {
        PaintReduced(painter, exposed, meeting);
        return;
    }
    // Enlarged: each map pixel a square of screen pixels, so that pixels can
    // be aligned exactly; only the part that shows is scaled.
    for (const uint32_t index : meeting) {
        const PictureTile& tile = *tiles_[index];
        const QRect place = PlaceOf(tile);
        const QImage& pixels = tile.Pixels();
        if (pixels.isNull()) {
            painter.fillRect(place, kWaitingBox);
            continue;
        }
        const QRect shown = place & exposed;
        if (shown.isEmpty()) continue;
        const int64_t fromX = MapZoom::ToMap(BarX() + shown.left(), zoom_) - tile.FieldX();
        const int64_t fromY = MapZoom::ToMap(BarY() + shown.top(), zoom_) - tile.FieldY();
        const int64_t toX = MapZoom::ToMap(BarX() + shown.right(), zoom_) - tile.FieldX() + 1;
        const int64_t toY = MapZoom::ToMap(BarY() + shown.bottom(), zoom_) - tile.FieldY() + 1;
        const int64_t viewX = MapZoom::ToView(tile.FieldX() + fromX, zoom_);
        const int64_t viewY = MapZoom::ToView(tile.FieldY() + fromY, zoom_);
        const QRect target(int(viewX - BarX()), int(viewY - BarY()),
                           int(MapZoom::ToView(tile.FieldX() + toX, zoom_) - viewX),
                           int(MapZoom::ToView(tile.FieldY() + toY, zoom_) - viewY));
        painter.drawImage(target, pixels, QRect(int(fromX), int(fromY), int(toX - fromX), int(toY - fromY)));
    }
    // As at 100 %: the pixels of what is on screen first, then the margin.
    const QSize visible = viewport()->size();
    const int64_t viewLeft = MapZoom::ToMap(BarX(), zoom_);
    const int64_t viewTop = MapZoom::ToMap(BarY(), zoom_);
    const int64_t viewRight = MapZoom::ToMap(BarX() + visible.width(), zoom_) + 1;
    const int64_t viewBottom = MapZoom::ToMap(BarY() + visible.height(), zoom_) + 1;
    const int64_t marginX = (viewRight - viewLeft) / 2;
    const int64_t marginY = (viewBottom - viewTop) / 2;
    pixels_->BeginScan();
    for (PictureTile* tile : NearestFirst(viewLeft - marginX, viewTop - marginY, viewRight + marginX, viewBottom + marginY))
        pixels_->Near(tile);
    pixels_->EndScan();
}

void MapView::PaintReduced(QPainter& painter, const QRect& exposed, const std::vector<uint32_t>& meeting) {
    // Drawn into an image first: a whole map of tiny places is mostly
    // single pixels, written straight into it, in painting order.
    QImage canvas(exposed.size(), QImage::Format_RGB32);
    canvas.fill(viewport()->palette().color(QPalette::Window));
    uchar* const bits = canvas.bits();
    const qsizetype lineBytes = canvas.bytesPerLine();
    auto fillSmall = [&](const QRect& place, QRgb colour) {
        const QRect shown = place.translated(-exposed.topLeft()) & canvas.rect();
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * lineBytes);
            for (int x = shown.left(); x <= shown.right(); ++x) line[x] = colour;
        }
    };
    QPainter onCanvas(&canvas);
    onCanvas.translate(-exposed.topLeft());
    // Averaged pixels drawn smoothly: what is drawn is at most twice its place.
    onCanvas.setRenderHint(QPainter::SmoothPixmapTransform);
    const int level = MapZoom::ReducedLevel(zoom_);
    constexpr int kSmall = 2;  // places up to this side are filled with one colour
    for (const uint32_t index : meeting) {
        const PictureTile& tile = *tiles_[index];
        const QRect place = PlaceOf(tile);
        const QImage pixels = reduced_->Of(index, tile, level, tiles_.size());
        const bool small = place.width() <= kSmall && place.height() <= kSmall;
        if (pixels.isNull()) {
            if (small)
                fillSmall(place, kWaitingBox.rgb());
            else
                onCanvas.fillRect(place, kWaitingBox);
        } else if (small && pixels.width() * pixels.height() <= 16) {
            fillSmall(place, AverageOf(pixels));
        } else {
            onCanvas.drawImage(place, pixels);
        }
        // A frame of one map pixel would be averaged away.
        if (tile.Framed()) {
            onCanvas.setPen(Qt::red);
            onCanvas.setBrush(Qt::NoBrush);
            onCanvas.drawRect(place.adjusted(0, 0, -1, -1));
        }
    }
    onCanvas.end();
    painter.drawImage(exposed.topLeft(), canvas);
}

std::vector<PictureTile*> MapView::NearestFirst(int64_t left, int64_t top, int64_t right, int64_t bottom) {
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

PictureTile* MapView::TileAt(QPoint clientPoint) const {
    const int64_t x = MapZoom::ToMap(BarX() + clientPoint.x(), zoom_);
    const int64_t y = MapZoom::ToMap(BarY() + clientPoint.y(), zoom_);
    for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
        const PictureTile& tile = **it;
        if (x >= tile.FieldX() && x < tile.FieldX() + tile.Width() && y >= tile.FieldY() &&
            y < tile.FieldY() + tile.Height())
            return it->get();
    }
    return nullptr;
}

bool MapView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A drag shows its own hint by the pointer.
        if (leftDown_) return true;
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowTileHint(help->pos(), help->globalPos());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MapView::mousePressEvent(QMouseEvent* event) {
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

void MapView::contextMenuEvent(QContextMenuEvent* event) {
    // Not in the middle of a drag: the left button holds the picture.
    if (leftDown_) return;
    QToolTip::hideText();
    emit MenuAsked(event->pos(), event->globalPos());
}

// The second press of a quick double click picks and drags as the first did.
void MapView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void MapView::mouseMoveEvent(QMouseEvent* event) {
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

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!leftDown_ || (event->button() != Qt::LeftButton && (event->buttons() & Qt::LeftButton))) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    leftDown_ = false;
    releaseKeyboard();
    emit LeftReleased();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    if (leftDown_ && event->key() == Qt::Key_Escape) {
        emit DragCancelled();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MapView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        wheelRest_ = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl with the wheel zooms about the point under the pointer, a step a notch.
    wheelRest_ += event->angleDelta().y();
    const QPoint anchor = event->position().toPoint();
    while (wheelRest_ >= kWheelStep) {
        wheelRest_ -= kWheelStep;
        SetZoom(MapZoom::StepIn(zoom_), anchor);
    }
    while (wheelRest_ <= -kWheelStep) {
        wheelRest_ += kWheelStep;
        SetZoom(MapZoom::StepOut(zoom_, WholeMapZoom()), anchor);
    }
    event->accept();
}

void MapView::ShowTileHint(QPoint clientPoint, QPoint globalPoint) {
    // The tile on top under the mouse decides, as the topmost control would.
    const PictureTile* tile = TileAt(clientPoint);
    if (!tile || !tile->ShowHint() || tile->Hint().empty()) {
        QToolTip::hideText();
        return;
    }
    ShowHintText(globalPoint, ToQString(tile->Hint()), viewport(), PlaceOf(*tile));
}

void MapView::TilePixelsArrived(bool resized) {
    if (resized)
        TileMoved();
    else
        viewport()->update();
}

void MapView::LoadVisiblePixels() {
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

std::vector<PictureTile*> MapView::TilesMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    std::vector<PictureTile*> meeting;
    for (const uint32_t index : IndexesMeeting(left, top, right, bottom)) meeting.push_back(tiles_[index].get());
    return meeting;
}

void MapView::RefileTiles() {
    if (!gridStale_) return;
    // The tiles changed: what was remembered by index no longer holds.
    reduced_->Forget();
    std::vector<TileGrid::Bounds> bounds;
    bounds.reserve(tiles_.size());
    for (const auto& tile : tiles_) bounds.push_back({tile->FieldX(), tile->FieldY(), tile->Width(), tile->Height()});
    grid_.Rebuild(bounds);
    gridStale_ = false;
}

std::vector<uint32_t> MapView::IndexesMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    RefileTiles();
    std::vector<uint32_t> candidates;
    grid_.Find(left, top, right, bottom, candidates);
    std::vector<uint32_t> meeting;
    for (const uint32_t index : candidates) {
        const PictureTile* tile = tiles_[index].get();
        if (!tile->HasPicture()) continue;
        if (tile->FieldX() >= right || tile->FieldY() >= bottom || tile->FieldX() + tile->Width() <= left ||
            tile->FieldY() + tile->Height() <= top)
            continue;
        meeting.push_back(index);
    }
    if (onTop_) {
        const auto raised =
            std::find_if(meeting.begin(), meeting.end(), [this](uint32_t index) { return tiles_[index].get() == onTop_; });
        if (raised != meeting.end()) std::rotate(raised, raised + 1, meeting.end());
    }
    return meeting;
}

void MapView::DrawOnTop(const PictureTile* tile) {
    if (onTop_ == tile) return;
    onTop_ = tile;
    viewport()->update();
}

void MapView::SetPixelCacheBound(int64_t bytes) { pixels_->SetBound(bytes); }

int64_t MapView::PixelCacheBound() const { return pixels_->Bound(); }

int64_t MapView::LargestPicture() { return TilePixelCache::LargestPicture(); }

int64_t MapView::PixelCacheBytes() const { return pixels_->Bytes(); }
