#pragma once
// PictureTile: one picture of the current map on the map view (TForm1). A
// light object, not a widget: the view owns it, paints it in creation order
// and hit-tests it for its hint.
//
//   PictureTile* tile = Form1->AddTile();   // on top of every earlier tile
//   Form1->DestroyTile(tile);               // or Form1->DestroyAllTiles()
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
// BMP, Format_RGB32 for a blank one, others as Qt reads them): draw through
// QPainter or QImage::setPixel, never assume 4 bytes a pixel. Drawing must
// not change its size.

#include <QImage>
#include <cstdint>
#include <list>
#include <string>
#include <utility>

class TForm1;
class TilePixelCache;

class PictureTile {
public:
    PictureTile(const PictureTile&) = delete;
    PictureTile& operator=(const PictureTile&) = delete;

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);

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

    // Whether the pixels are in memory now; they come and go with the view.
    bool PixelsInMemory() const { return !picture_.isNull(); }

    // Hint text (1251) and the show-hint switch; a new tile shows none.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    // Asks the view to paint the tile again (after drawing on its picture).
    void Repaint();

private:
    friend class TForm1;
    friend class TilePixelCache;
    explicit PictureTile(TForm1* view) : view_(view) {}
    // Reads the pixels from the file now when they are not in memory.
    void LoadPixelsNow() const;
    // The pixels become the tile's own: no file gives them back any more.
    void KeepPixels();

    TForm1* view_;
    // Position from the view's scroll origin, not from what is visible, so
    // scrolling moves no tile; 64 bits keep far positions from wrapping.
    int64_t x_ = 0;
    int64_t y_ = 0;
    int width_ = 0;
    int height_ = 0;
    QImage picture_;      // null while the pixels are not in memory
    std::string source_;  // the file that gives the pixels; empty: picture_ is the only copy
    bool outlined_ = false;
    std::string hint_;
    bool showHint_ = false;

    // The pixel cache's bookkeeping.
    uint64_t seenInScan_ = 0;  // the last look at the view that found the tile near it
    bool cached_ = false;      // in the cache's least-recently-seen list, with cachedBytes_
    int64_t cachedBytes_ = 0;  // 0 while the pixels are shared: counted once for all their tiles
    bool sharesPixels_ = false;  // cached_, and picture_ is the pixels shared by every tile of source_
    std::list<PictureTile*>::iterator cachedAt_;
};
