#pragma once
// PictureTile: one picture of the current map on the map view (MapView). A
// light object, not a widget: its owner (the view, through TileOwner) paints
// it in creation order and hit-tests it for its hint.
//
//   PictureTile* tile = view->AddTile();   // on top of every earlier tile
//   view->DestroyTile(tile);               // or view->DestroyAllTiles()
//
// Position: Left()/Top() are client coordinates of the visible part of the
// view; setting them while the view is scrolled places the tile relative to
// what is visible. Size: always the picture's size, 0 x 0 without one.
//
// Pixels: a tile whose picture comes from a file knows its size from the
// file's header; its pixels are read when it comes near the visible part and
// may be given back when it is far (TilePixelCache). Picture() reads them at
// once when they are not in memory.
// Drawing on the picture:
//   if (!tile->HasPicture()) tile->GiveBlankPicture();  // blank, of the tile's size
//   QPainter painter(&tile->Picture()); ... ; painter.end();
//   tile->Repaint();
// Pixels reached through the non-const Picture() stay in memory from then on
// (they may have been drawn on) until the picture is replaced or read anew.
// The picture keeps the format it was read in (Format_BGR888 for a 24-bit
// BMP, Format_Indexed8 for a palette one, Format_RGB32 for a blank one);
// the non-const Picture() turns a palette picture into Format_RGB32 first,
// so that QPainter can draw on it. Never assume 4 bytes a pixel. Drawing
// must not change its size.

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <string>
#include <utility>

class PictureTile;

// What a tile tells whoever keeps the pixels read from files (the view's
// TilePixelCache), so that a tile knows nothing of how they are kept.
class TilePixelKeeper {
public:
    // Reads the tile's pixels now and waits.
    virtual void LoadNow(PictureTile* tile) = 0;
    // The tile got pixels read from its file: counted from now on.
    virtual void Add(PictureTile* tile) = 0;
    // The tile's counted pixels changed their size, or became its own copy.
    virtual void Resize(PictureTile* tile) = 0;
    // The tile goes, or its pixels stop being the keeper's.
    virtual void Forget(PictureTile* tile) = 0;

protected:
    ~TilePixelKeeper() = default;
};

// What a tile needs of the view that owns it.
class TileOwner {
public:
    // How far the view is scrolled from its origin.
    virtual QPoint ScrollPosition() const = 0;
    // A tile moved or changed its size or picture.
    virtual void TileMoved() = 0;
    // A tile's pixels changed where it stands.
    virtual void RepaintTiles() = 0;
    virtual TilePixelKeeper& Pixels() = 0;

protected:
    ~TileOwner() = default;
};

class PictureTile {
public:
    // A new tile at (0, 0) of what the owner shows now.
    explicit PictureTile(TileOwner& owner);
    PictureTile(const PictureTile&) = delete;
    PictureTile& operator=(const PictureTile&) = delete;

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // Position from the view's scroll origin, not from what is visible, so
    // scrolling moves no tile; 64 bits keep far positions from wrapping.
    int64_t FieldX() const { return x_; }
    int64_t FieldY() const { return y_; }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Whether the tile shows a picture: pixels in memory, or a file to read
    // them from when the tile comes into view.
    bool HasPicture() const { return !picture_.isNull() || !source_.empty(); }
    // The bitmap itself, to draw on; call Repaint() afterwards. Null when the
    // tile has no picture, or its file no longer gives one.
    QImage& Picture();
    // The bitmap to look at.
    const QImage& Picture() const;
    // Replaces the picture; the tile takes its size and keeps these pixels.
    void SetPicture(QImage picture);
    // The picture of the file at realPath (as found on disk), of the size its
    // header gives. pixels: the picture already read, or null to read it when
    // the tile comes into view.
    void SetFilePicture(std::string realPath, int width, int height, QImage pixels = QImage());
    // A tile with no picture gets a white bitmap of its current size.
    void GiveBlankPicture();
    // Frames the picture in red, now and each time its pixels are read again,
    // until the picture is replaced or read anew.
    void Outline();

    // Whether an outline has been drawn since the picture was last set: a
    // view that draws reduced pixels frames the tile itself.
    bool Framed() const { return framed_; }

    // Whether the pixels are in memory now; they come and go with the view.
    bool PixelsInMemory() const { return !picture_.isNull(); }
    // The pixels in memory now, null when they are not: never reads them.
    const QImage& Pixels() const { return picture_; }

    // Hint text (1251) and the show-hint switch; a new tile shows none.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    // Asks the view to paint the tile again (after drawing on its picture).
    void Repaint();

    // For the pixel cache. The file that gives the pixels (real path);
    // empty: the pixels in memory are the only copy.
    const std::string& Source() const { return source_; }
    // Whether the file's pixels are framed each time they are read.
    bool Outlined() const { return outlined_; }
    // The pixels read from the file, framed when outlined; true when they
    // changed the tile's size (the file changed since the opening).
    bool TakeFilePixels(QImage pixels);
    // Gives the file's pixels back; they are read again when needed.
    void DropPixels() { picture_ = QImage(); }
    // The file no longer gives a picture: the tile stays empty, in its place
    // and size, until its picture is read anew.
    void LoseFile();

private:
    // Reads the pixels from the file now when they are not in memory.
    void LoadPixelsNow() const;
    // The pixels become the tile's own: no file gives them back any more.
    void KeepPixels();

    TileOwner& owner_;
    int64_t x_ = 0;
    int64_t y_ = 0;
    int width_ = 0;
    int height_ = 0;
    QImage picture_;      // null while the pixels are not in memory
    std::string source_;  // the file that gives the pixels; empty: picture_ is the only copy
    bool outlined_ = false;
    bool framed_ = false;
    std::string hint_;
    bool showHint_ = false;
};
