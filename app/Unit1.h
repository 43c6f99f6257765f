#pragma once
// The map view window: the pictures of the current map on a scrolling field.
// The pictures are light PictureTile objects that the window owns and paints
// itself; the scroll range follows them, as the designer's scrolling window does.

#include "app/picturetile.h"
#include "app/picture/tilegrid.h"

#include <QAbstractScrollArea>
#include <cstdint>
#include <memory>
#include <vector>

class TilePixelCache;

class TForm1 : public QAbstractScrollArea, private TileOwner {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // A new tile at (0, 0) of the visible part, above every tile made before.
    PictureTile* AddTile();
    void DestroyTile(PictureTile* tile);
    // With no tile left the view scrolls back to its origin at once.
    void DestroyAllTiles();
    int TileCount() const { return int(tiles_.size()); }

    // How far the view is scrolled from its origin.
    int HorzScrollPosition() const;
    int VertScrollPosition() const;
    // Scrolls as the scroll bars would, within the range the tiles give.
    void ScrollTo(int x, int y);
    // Moving tiles adjusts the scroll range when the event ends; this does it now.
    void UpdateScrollRange();

    // The topmost tile that has a picture under a point of the visible part.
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

private:
    void FormCreate();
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
    // The tiles near [left, right) x [top, bottom), nearest the centre
    // first; of tiles as near, the one painted later first.
    std::vector<PictureTile*> NearestFirst(int64_t left, int64_t top, int64_t right, int64_t bottom);
    void ShowTileHint(QPoint clientPoint, QPoint globalPoint);

    std::vector<std::unique_ptr<PictureTile>> tiles_;  // creation order = painting order
    std::unique_ptr<TilePixelCache> pixels_;
    // Filed by position for painting; made again at the next paint after a change.
    TileGrid grid_;
    bool gridStale_ = true;
    bool rangeUpdatePosted_ = false;
    // Between a left press on the view and its release.
    bool leftDown_ = false;
    bool shownBefore_ = false;
};

extern TForm1* Form1;
