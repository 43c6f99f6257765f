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
// Drawing on the picture (the outline):
//   if (!tile->HasPicture()) tile->GiveBlankPicture();  // blank, of the tile's size
//   QPainter painter(&tile->Picture()); ... ; painter.end();
//   tile->Repaint();
// The picture keeps the format it was read in (Format_BGR888 for a 24-bit
// BMP, Format_RGB32 for a blank one, others as Qt reads them): draw through
// QPainter or QImage::setPixel, never assume 4 bytes a pixel. Drawing must
// not change its size.

#include <QImage>
#include <cstdint>
#include <string>
#include <utility>

class TForm1;

class PictureTile {
public:
    PictureTile(const PictureTile&) = delete;
    PictureTile& operator=(const PictureTile&) = delete;

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);

    int Width() const { return picture_.width(); }
    int Height() const { return picture_.height(); }

    bool HasPicture() const { return !picture_.isNull(); }
    // The bitmap itself, to draw on; call Repaint() afterwards.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }
    // Replaces the picture; the tile takes its size.
    void SetPicture(QImage picture);
    // A tile with no picture gets a white bitmap of its current size.
    void GiveBlankPicture();

    // Hint text (1251) and the show-hint switch; a new tile shows none.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    // Asks the view to paint the tile again (after drawing on its picture).
    void Repaint();

private:
    friend class TForm1;
    explicit PictureTile(TForm1* view) : view_(view) {}

    TForm1* view_;
    // Position from the view's scroll origin, not from what is visible, so
    // scrolling moves no tile; 64 bits keep far positions from wrapping.
    int64_t x_ = 0;
    int64_t y_ = 0;
    QImage picture_;
    std::string hint_;
    bool showHint_ = false;
};
