#pragma once
// What the map view (or the cutter) must show: pictures at their pixels,
// later ones covering earlier ones, and the background right around them
// and wherever nothing may be.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>
#include <vector>

class ExpectedScene {
public:
    // view: where the view's client area lies on the screen; what lies
    // outside it is not checked.
    explicit ExpectedScene(QRect view) : view_(view) {}

    void Picture(const QImage& picture, QPoint at);  // at: view coordinates
    void Nothing(QRect area);                        // view coordinates

    // Compares every pixel of the pictures and a one-pixel ring of
    // background around each.
    testing::AssertionResult ShownOn(const QImage& screenshot, QRgb background) const;

private:
    struct Placed {
        QImage Picture;
        QPoint At;
    };
    QRect view_;
    std::vector<Placed> pictures_;
    std::vector<QRect> nothing_;
};

// A picture whose every pixel differs from its neighbours and from the
// windows' grey, so a shift of one pixel or a mirror shows. seed tells
// pictures apart.
QImage PatternPicture(QSize size, int seed);
