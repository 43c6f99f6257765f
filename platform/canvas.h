#pragma once
// A drawing surface on a QImage with the raster rules of the Windows graphics
// interface, which the balloon's exact pixels depend on and QPainter does not
// follow: a line covers its start pixel and not its end pixel; an arc runs
// counter-clockwise on the ellipse inscribed in a box whose right and bottom
// edges are exclusive; flood fill spreads (4-connected) up to a border colour.

#include <QImage>
#include <QRgb>
#include <cstdint>

// Colours as the program stores them: 32-bit, red in the lowest byte.
QRgb ColorToRgb(uint32_t color);

class Canvas {
public:
    Canvas(int width, int height);
    explicit Canvas(QImage image);

    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    QRgb Pixel(int x, int y) const;  // without alpha; 0 outside

    void SetPenColor(QRgb color) { penColor_ = color; }
    void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    QPoint PenPos() const { return penPos_; }

    void FillRect(const QRect& rect, QRgb color);
    void MoveTo(int x, int y);
    // Draws from the pen position to (x, y), leaving (x, y) itself undrawn,
    // and makes (x, y) the pen position.
    void LineTo(int x, int y);
    // The part of the ellipse inscribed in (left, top)-(right, bottom) that
    // runs counter-clockwise from the ray through (x1, y1) to the ray through
    // (x2, y2), both rays from the box's centre. The pen position stays.
    void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    // Gives every pixel connected to (x, y) whose colour is not border the
    // fill colour; nothing happens when (x, y) has the border colour.
    void FloodFill(int x, int y, QRgb border, QRgb fill);
    // Copies source's sourceRect into dest, stretching when their sizes differ.
    void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);

private:
    void Plot(int x, int y);

    QImage image_;
    QRgb penColor_ = 0xFF000000;
    int penWidth_ = 1;
    QPoint penPos_{0, 0};
};
