/*
 * Draws straight into the 32-bit pixels of one QImage. MoveTo and LineTo share a pen position, and
 * LineTo and Arc put down their pixels through Plot, which applies the pen's colour and width and
 * clips to the image. FillRect and FloodFill write the scan lines themselves and do not use the
 * pen; only CopyRect goes through a QPainter. Pixels are written with full alpha and compared
 * without it.
 */
#include "platform/canvas.h"

#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

// For example 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF, and becomes 0xFF4080FF.
QRgb ColorToRgb(uint32_t color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

Canvas::Canvas(int width, int height) : image_(width, height, QImage::Format_RGB32) { image_.fill(Qt::white); }

// The casts of scan lines to QRgb need four bytes a pixel, so a picture in another format is
// converted first.
Canvas::Canvas(QImage image) : image_(image.convertToFormat(QImage::Format_RGB32)) {}

QRgb Canvas::Pixel(int x, int y) const {
    if (!image_.rect().contains(x, y)) return 0;
    return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x] & RGB_MASK;
}

void Canvas::FillRect(const QRect& rect, QRgb color) {
    const QRect area = rect.normalized() & image_.rect();
    const QRgb value = color | 0xFF000000;
    for (int y = area.top(), bottom = area.bottom(); y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, value);
    }
}

void Canvas::Plot(int x, int y) {
    if (penWidth_ == 1) {
        if (image_.rect().contains(x, y)) reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = penColor_ | 0xFF000000;
        return;
    }
    // A wide pen is round: a disc of the pen's width about the point.
    const double r = penWidth_ / 2.0;
    // Width 3 gives a full 3 by 3 block (2 <= 2.25), width 5 a 5 by 5 block without its corners (8
    // > 6.25).
    const int reach = penWidth_ / 2;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= r * r && image_.rect().contains(x + dx, y + dy))
                reinterpret_cast<QRgb*>(image_.scanLine(y + dy))[x + dx] = penColor_ | 0xFF000000;
}

void Canvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void Canvas::LineTo(int x, int y) {
    // Bresenham from the pen position; the last pixel is not drawn.
    int x0 = penPos_.x(), y0 = penPos_.y();
    const int dx = std::abs(x - x0), dy = std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    if (dx >= dy) {
        // From (0, 0) to (4, 2) error starts at 0 and the pixels are (0, 0), (1, 0), (2, 1) and
        // (3, 1). A line to the pen position itself draws nothing.
        int error = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            Plot(x0, y0);
            if (error > 0) {
                y0 += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x0 += sx;
        }
    } else {
        int error = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            Plot(x0, y0);
            if (error > 0) {
                x0 += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y0 += sy;
        }
    }
    penPos_ = QPoint(x, y);
}

namespace {

// Rounds a coordinate on the curve to a pixel, halves going away from the centre,
// so that the ellipse comes out symmetric.
int RoundAway(double value, double centre) {
    // About a centre of 4, 2.5 becomes 2 and 5.5 becomes 6, both two pixels away.
    return value < centre ? int(std::ceil(value - 0.5)) : int(std::floor(value + 0.5));
}

// The angle of (x, y) about the centre, counter-clockwise on the screen
// (y grows downwards), in [0, 2π).
double ScreenAngle(double x, double y, double cx, double cy) {
    const double angle = std::atan2(cy - y, x - cx);
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

}  // namespace

void Canvas::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int width = right - left, height = bottom - top;  // right and bottom are outside the box
    if (width <= 0 || height <= 0) return;
    // Pixel centres of the outermost columns and rows lie on the ellipse.
    const double cx = left + (width - 1) / 2.0, cy = top + (height - 1) / 2.0;
    // A box from 0 to 10 has its centre at 4.5 and a = 4.5, so the curve reaches columns 0 and 9.
    const double a = (width - 1) / 2.0, b = (height - 1) / 2.0;

    std::vector<QPoint> points;
    // A box one pixel wide or high has no curve, and a or b would be a zero divisor below; all its
    // pixels count as outline.
    if (a == 0 || b == 0) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) points.emplace_back(x, y);
    } else {
        // Where the curve is flatter than 45 degrees take one pixel per column,
        // elsewhere one per row: a thin, 8-connected outline.
        for (int x = left; x < right; ++x) {
            const double dx = x - cx, t = 1 - dx * dx / (a * a);
            if (t < 0) continue;
            const double dy = b * std::sqrt(t);
            // Steeper than 45 degrees here, so the row pass takes it. At exactly 45 degrees both
            // passes may add the same pixel, which Plot then just writes twice.
            if (b * b * std::abs(dx) > a * a * dy) continue;
            points.emplace_back(x, RoundAway(cy - dy, cy));
            points.emplace_back(x, RoundAway(cy + dy, cy));
        }
        for (int y = top; y < bottom; ++y) {
            const double dy = y - cy, t = 1 - dy * dy / (b * b);
            if (t < 0) continue;
            const double dx = a * std::sqrt(t);
            if (b * b * dx < a * a * std::abs(dy)) continue;
            points.emplace_back(RoundAway(cx - dx, cx), y);
            points.emplace_back(RoundAway(cx + dx, cx), y);
        }
    }

    const double start = ScreenAngle(x1, y1, cx, cy), end = ScreenAngle(x2, y2, cx, cy);
    // Equal rays draw the whole ellipse.
    const double sweep = end > start ? end - start : end - start + 2 * std::numbers::pi;
    for (const QPoint& p : points) {
        // With start at 270 and end at 90 degrees the sweep is 180: a point at 0 lies 90 along and
        // is drawn, one at 180 lies 270 along and is not.
        double along = ScreenAngle(p.x(), p.y(), cx, cy) - start;
        if (along < 0) along += 2 * std::numbers::pi;
        if (along <= sweep + 1e-9) Plot(p.x(), p.y());
    }
}

void Canvas::FloodFill(int x, int y, QRgb border, QRgb fill) {
    border &= RGB_MASK;
    fill |= 0xFF000000;
    if (!image_.rect().contains(x, y) || Pixel(x, y) == border) return;
    const int width = image_.width(), height = image_.height();
    auto* bits = reinterpret_cast<QRgb*>(image_.bits());
    const qsizetype stride = image_.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Colour alone cannot mark a finished pixel: where fill differs from border, a filled pixel
    // would count as open again and the loop would not end.
    std::vector<uint8_t> seen(size_t(width) * height, 0);
    auto open = [&](int px, int py) {
        return !seen[size_t(py) * width + px] && (bits[py * stride + px] & RGB_MASK) != border;
    };
    std::vector<QPoint> stack{{x, y}};
    while (!stack.empty()) {
        const QPoint seed = stack.back();
        stack.pop_back();
        const int row = seed.y();
        // A run can be seeded from more than one neighbouring run; the later seeds find it done.
        if (!open(seed.x(), row)) continue;
        // Fill the whole run of the seed's row, then seed the rows above and below.
        int from = seed.x(), to = seed.x();
        while (from > 0 && open(from - 1, row)) --from;
        while (to + 1 < width && open(to + 1, row)) ++to;
        for (int px = from; px <= to; ++px) {
            seen[size_t(row) * width + px] = 1;
            bits[row * stride + px] = fill;
        }
        // One seed per open stretch is enough: with columns 2, 3 and 5 open in the next row, 2 and
        // 5 are pushed.
        for (const int next : {row - 1, row + 1}) {
            if (next < 0 || next >= height) continue;
            bool inRun = false;
            for (int px = from; px <= to; ++px) {
                const bool isOpen = open(px, next);
                if (isOpen && !inRun) stack.emplace_back(px, next);
                inRun = isOpen;
            }
        }
    }
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
    if (dest.isEmpty() || sourceRect.isEmpty()) return;
    QImage piece = source.copy(sourceRect).convertToFormat(QImage::Format_RGB32);
    if (piece.size() != dest.size()) piece = piece.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dest.topLeft(), piece);
}
