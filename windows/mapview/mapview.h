#pragma once
// The map view window: the pictures of the current map on a scrolling field.
// The pictures are light PictureTile objects that the window owns and paints
// itself; the scroll range follows them, as the designer's scrolling window does.

#include "windows/mapview/picturetile.h"
#include "picture/mapzoom.h"
#include "picture/tilegrid.h"

#include <QAbstractScrollArea>
#include <cstdint>
#include <memory>
#include <vector>

class ReducedTiles;
class TilePixelCache;
class ZoomOverlay;
class QPainter;

class MapView : public QAbstractScrollArea, private TileOwner {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // A new tile at (0, 0) of the visible part, above every tile made before.
    PictureTile* AddTile();
    // The same, painted just below `above` instead (on top when it is null):
    // a picture put back in its place in the stack.
    PictureTile* InsertTile(const PictureTile* above);
    void DestroyTile(PictureTile* tile);
    // With no tile left the view scrolls back to its origin at once, at 100 %.
    void DestroyAllTiles();
    int TileCount() const { return int(tiles_.size()); }

    // How far the view is scrolled from its origin, in map pixels (at 100 %
    // the scroll bars' values; at other zooms the map pixel at the corner).
    int HorzScrollPosition() const;
    int VertScrollPosition() const;
    // Scrolls as the scroll bars would, within the range the tiles give, so
    // that map pixel (x, y) comes to the corner.
    void ScrollTo(int x, int y);

    // The zoom: 1 is 100 %. Tiles, their positions and what is saved stay in
    // map pixels at any zoom; only what is drawn and the scroll bars change.
    double Zoom() const { return zoom_; }
    // Zooms to z (within 1/65536 .. 8), keeping the map point under
    // anchor (a point of the visible part) where it is.
    void SetZoom(double z, QPoint anchor);
    // The steps of the zoom keys, about the middle of the view.
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    void ZoomWholeMap();
    // The reduced copies of the picture at path (a real path, 1251) are made
    // anew: «Обновить картинку» reads a picture again whatever its file says.
    void RenewReducedPicture(const std::string& path);
    // Gets the reduced pictures the whole map shows ready in the background
    // (an opening ended), where the disk store holds them from an earlier
    // run: the whole-map zoom then finds them at hand. Nothing is made,
    // decoded or written for it; the store is not made when there is none.
    void PrepareWholeMap();
    // The zoom at which every picture that can be scrolled to fits the view.
    double WholeMapZoom() const;
    // Moving tiles adjusts the scroll range when the event ends; this does it now.
    void UpdateScrollRange();

    // Paints tile above every other until called again (null: none), the
    // order of the tiles unchanged: a dragged picture must not vanish under
    // its neighbours while it is being lined up.
    void DrawOnTop(const PictureTile* tile);

    // The topmost tile that has a picture under a point of the visible part
    // (view pixels, at any zoom).
    PictureTile* TileAt(QPoint clientPoint) const;

    // Reads the pixels of every tile in the visible part now, so that the
    // view is complete when it is first shown. Elsewhere pixels come when
    // their tiles come near the visible part, and the view waits for none.
    void LoadVisiblePixels();
    // The bytes of file pixels the view keeps at most for tiles away from
    // the visible part (default: a quarter of memory, at most 1 GB).
    void SetPixelCacheBound(int64_t bytes);
    int64_t PixelCacheBound() const;
    // Safe to ask from any thread.
    int64_t PixelCacheBytes() const;
    // The most one picture's pixels may take: a larger one cannot be shown.
    static int64_t LargestPicture();

signals:
    // The left button on the map view, for the editor to pick and drag
    // pictures: a press (client and screen points), each movement while it is
    // held (screen point), its release, and Esc while it is held.
    void LeftPressed(QPoint clientPoint, QPoint globalPoint);
    void LeftDragged(QPoint globalPoint);
    void LeftReleased();
    void DragCancelled();
    // The right button (or the menu key) asks for the view's menu at a point
    // of the visible part, and where on the screen to show it.
    void MenuAsked(QPoint clientPoint, QPoint globalPoint);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void StartUp();
    // What the tiles ask of their owner.
    QPoint ScrollPosition() const override;
    void TileMoved() override;
    void RepaintTiles() override;
    TilePixelKeeper& Pixels() override;
    // Pixels read in the background reached their tiles.
    void TilePixelsArrived(bool resized);
    // The tiles with a size that meet [left, right) x [top, bottom) of the
    // field, in painting order, found through the grid.
    std::vector<PictureTile*> TilesMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom);
    // The same as indexes into the tiles.
    std::vector<uint32_t> IndexesMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom);
    // Files the tiles by position again after they changed.
    void RefileTiles();
    // PrepareWholeMap's work, the tiles from `from` on, a slice a turn.
    void PrepareWholeMapFrom(size_t from, int level, uint64_t run);
    // The tiles near [left, right) x [top, bottom), nearest the centre
    // first; of tiles as near, the one painted later first.
    std::vector<PictureTile*> NearestFirst(int64_t left, int64_t top, int64_t right, int64_t bottom);
    void ShowTileHint(QPoint clientPoint, QPoint globalPoint);
    // Painting at a zoom other than 100 %.
    void PaintZoomed(QPainter& painter, const QRect& exposed);
    void PaintReduced(QPainter& painter, const QRect& exposed, const std::vector<uint32_t>& meeting);
    // Where a tile stands on the visible part, in view pixels.
    QRect PlaceOf(const PictureTile& tile) const;
    // The scroll bars' values: view pixels from the origin.
    int64_t BarX() const;
    int64_t BarY() const;
    // The smallest rectangle holding every picture that can be scrolled to,
    // cut at the origin (nothing left of or above it can be).
    MapZoom::Rect PicturesArea() const;

    std::vector<std::unique_ptr<PictureTile>> tiles_;  // creation order = painting order
    std::unique_ptr<TilePixelCache> pixels_;
    // Filed by position for painting; made again at the next paint after a change.
    TileGrid grid_;
    bool gridStale_ = true;
    const PictureTile* onTop_ = nullptr;
    bool rangeUpdatePosted_ = false;
    // Between a left press on the view and its release.
    bool leftDown_ = false;
    bool shownBefore_ = false;
    double zoom_ = 1.0;
    bool zooming_ = false;  // within SetZoom
    ZoomOverlay* overlay_ = nullptr;
    // The reduced pictures drawn below 100 %.
    std::unique_ptr<ReducedTiles> reduced_;
    // The whole map's pictures got ready after an opening: owed until the
    // view shows; a new run (or no tiles) ends the one before.
    bool prepareOwed_ = false;
    uint64_t prepareRun_ = 0;
    // Wheel turns with Ctrl not yet a whole step (high-resolution wheels).
    int wheelRest_ = 0;
};

