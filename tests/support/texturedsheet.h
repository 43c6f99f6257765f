#pragma once
// A made-up sheet with detail at every scale, as a scanned map has: smooth
// value noise of several octaves and short dark strokes, so that two pieces
// cut from it agree in one place only.

#include <QImage>
#include <algorithm>
#include <random>
#include <vector>

struct SheetTexture {
    int CoarsestScale = 64;  // the widest octave's cell, in pixels (halved down to FinestScale)
    int CoarsestWeight = 90;  // its grey range; each finer octave has 2/3 of it
    int PixelsPerStroke = 2000;  // 0: no strokes
    int FinestScale = 2;  // larger for a soft picture, as a small photograph is
};

inline QImage TexturedSheet(int width, int height, unsigned seed, SheetTexture texture = {}) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> grey(size_t(width) * size_t(height), 0.0f);
    for (int scale = texture.CoarsestScale, weight = texture.CoarsestWeight; scale >= texture.FinestScale;
         scale /= 2, weight = weight * 2 / 3) {
        const int gw = width / scale + 2, gh = height / scale + 2;
        std::vector<float> grid(size_t(gw) * size_t(gh));
        for (float& g : grid) g = unit(random);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float fx = float(x) / float(scale), fy = float(y) / float(scale);
                const int ix = int(fx), iy = int(fy);
                const float tx = fx - float(ix), ty = fy - float(iy);
                const auto g = [&](int gx, int gy) { return grid[size_t(gy) * size_t(gw) + size_t(gx)]; };
                const float v = (g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) +
                                (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty;
                grey[size_t(y) * size_t(width) + size_t(x)] += float(weight) * v;
            }
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = std::clamp(int(grey[size_t(y) * size_t(width) + size_t(x)]), 0, 255);
            sheet.setPixel(x, y, qRgb(v, std::min(255, v + 20), std::max(0, v - 30)));
        }
    const int strokes = texture.PixelsPerStroke > 0 ? width * height / texture.PixelsPerStroke : 0;
    for (int stroke = 0; stroke < strokes; ++stroke) {
        const int x = int(unit(random) * float(width - 8)), y = int(unit(random) * float(height - 8));
        const bool across = unit(random) < 0.5f;
        for (int k = 0; k < 8; ++k) sheet.setPixel(across ? x + k : x, across ? y : y + k, qRgb(20, 20, 120));
    }
    return sheet;
}
