#include "app/Unit1.h"

#include "app/picturetile.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <climits>

TForm1* Form1 = nullptr;

namespace {

int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, 0, INT_MAX)); }

}  // namespace

TForm1::TForm1(QWidget* parent) : QAbstractScrollArea(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Window);
    // Both bars track: the view follows the thumb while it is dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(8);
    move(210, 152);
    resize(928, 480);
    // The tiles' hints show whatever window is active, as hints of a window
    // do on the desktop the program was made for (Qt shows them only for the
    // active window).
    setAttribute(Qt::WA_AlwaysShowToolTips);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { setWindowTitle(ToQString(Application::Title())); }

void TForm1::closeEvent(QCloseEvent* event) {
    // The map view is the main window: closing it ends the program.
    QWidget::closeEvent(event);
    if (event->isAccepted()) qApp->quit();
}

PictureTile* TForm1::AddTile() {
    tiles_.push_back(std::unique_ptr<PictureTile>(new PictureTile(this)));
    PictureTile* tile = tiles_.back().get();
    // (0, 0) of what is visible, as for any position set now.
    const QPoint scrolled = ScrollPosition();
    tile->x_ = scrolled.x();
    tile->y_ = scrolled.y();
    TileMoved();
    return tile;
}

void TForm1::DestroyTile(PictureTile* tile) {
    const auto found = std::find_if(tiles_.begin(), tiles_.end(), [tile](const auto& t) { return t.get() == tile; });
    if (found == tiles_.end()) return;
    tiles_.erase(found);
    if (tiles_.empty())
        UpdateScrollRange();
    else
        TileMoved();
}

void TForm1::DestroyAllTiles() {
    tiles_.clear();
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

void TForm1::TilePictureChanged(const PictureTile*) { TileMoved(); }

void TForm1::UpdateScrollRange() {
    rangeUpdatePosted_ = false;
    // Only what lies right of and below the origin can be scrolled into view.
    int64_t right = 0;
    int64_t bottom = 0;
    for (const auto& tile : tiles_) {
        right = std::max(right, tile->x_ + tile->Width());
        bottom = std::max(bottom, tile->y_ + tile->Height());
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
    for (const auto& tile : tiles_) {
        if (!tile->HasPicture()) continue;
        const int64_t left = tile->x_ - scrolled.x();
        const int64_t top = tile->y_ - scrolled.y();
        if (left >= exposed.x() + exposed.width() || top >= exposed.y() + exposed.height() ||
            left + tile->Width() <= exposed.x() || top + tile->Height() <= exposed.y())
            continue;
        painter.drawImage(QPoint(int(left), int(top)), tile->Picture());
    }
}

PictureTile* TForm1::TileAt(QPoint clientPoint) const {
    const QPoint scrolled = ScrollPosition();
    const int64_t x = int64_t(clientPoint.x()) + scrolled.x();
    const int64_t y = int64_t(clientPoint.y()) + scrolled.y();
    for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
        const PictureTile& tile = **it;
        if (x >= tile.x_ && x < tile.x_ + tile.Width() && y >= tile.y_ && y < tile.y_ + tile.Height())
            return it->get();
    }
    return nullptr;
}

bool TForm1::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowTileHint(help->pos(), help->globalPos());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TForm1::ShowTileHint(QPoint clientPoint, QPoint globalPoint) {
    // The tile on top under the mouse decides, as the topmost control would.
    const PictureTile* tile = TileAt(clientPoint);
    if (!tile || !tile->ShowHint() || tile->Hint().empty()) {
        QToolTip::hideText();
        return;
    }
    const QPoint scrolled = ScrollPosition();
    const QRect area(int(tile->x_ - scrolled.x()), int(tile->y_ - scrolled.y()), tile->Width(), tile->Height());
    ShowHintText(globalPoint, ToQString(tile->Hint()), viewport(), area);
}
