/*
 * Checks a screenshot against the pictures a view should show. Picture and Nothing collect
 * expectations in view coordinates; ShownOn paints them onto a screen-sized image, first pictures,
 * then background, and compares the pixels it painted. PatternPicture supplies images in which a
 * small shift shows up.
 */
#include "scene.h"

#include <QString>

void ExpectedScene::Picture(const QImage& picture, QPoint at) {
    pictures_.push_back({picture.convertToFormat(QImage::Format_RGB32), at});
}

void ExpectedScene::Nothing(QRect area) { nothing_.push_back(area); }

testing::AssertionResult ExpectedScene::ShownOn(const QImage& screenshot, QRgb background) const {
    // Expected colour per screen pixel; transparent where anything may show.
    QImage expected(screenshot.size(), QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    // Pixels outside the view or the screenshot are neither painted nor compared, so a picture
    // hanging over the edge is checked for its visible part.
    const QRect checked = view_ & screenshot.rect();
    QImage covered(screenshot.size(), QImage::Format_Mono);
    covered.fill(0);
    for (const Placed& placed : pictures_) {
        const QPoint origin = view_.topLeft() + placed.At;
        for (int y = 0; y < placed.Picture.height(); ++y)
            for (int x = 0; x < placed.Picture.width(); ++x) {
                const QPoint p = origin + QPoint(x, y);
                if (!checked.contains(p)) continue;
                // Full alpha marks the pixel as one to compare. A later picture overwrites an
                // earlier one here, which gives the covering order.
                expected.setPixel(p, placed.Picture.pixel(x, y) | 0xFF000000u);
                covered.setPixel(p, 1);
            }
    }
    auto background_at = [&](QPoint p) {
        // Pictures win over background, so a ring or an empty area that runs under a neighbouring
        // picture does not erase that picture's pixels.
        if (checked.contains(p) && !covered.pixelIndex(p)) expected.setPixel(p, background | 0xFF000000u);
    };
    for (const Placed& placed : pictures_) {
        // A 60 x 50 picture at (20, 20) covers up to (79, 69), so in view coordinates its ring
        // runs from (19, 19) to (80, 70).
        const QRect ring = QRect(view_.topLeft() + placed.At, placed.Picture.size()).adjusted(-1, -1, 1, 1);
        for (int x = ring.left(); x <= ring.right(); ++x) {
            background_at({x, ring.top()});
            background_at({x, ring.bottom()});
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            background_at({ring.left(), y});
            background_at({ring.right(), y});
        }
    }
    for (const QRect& area : nothing_) {
        const QRect onScreen = area.translated(view_.topLeft());
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
            for (int x = onScreen.left(); x <= onScreen.right(); ++x) background_at({x, y});
    }

    int wrong = 0;
    QString first;
    for (int y = checked.top(); y <= checked.bottom(); ++y)
        for (int x = checked.left(); x <= checked.right(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) == 0) continue;
            // Alpha is forced to full on both sides, so only the colour decides.
            const QRgb got = screenshot.pixel(x, y) | 0xFF000000u;
            if (got == want) continue;
            // Every mismatch is counted, but only the first, going row by row, is described.
            if (wrong++ == 0)
                first = QStringLiteral("screen pixel (%1, %2) is #%3, expected #%4")
                            .arg(x)
                            .arg(y)
                            .arg(got & 0xFFFFFF, 6, 16, QChar('0'))
                            .arg(want & 0xFFFFFF, 6, 16, QChar('0'));
        }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ; first: " << first.toStdString();
}

// With seed 21 the corner pixel is (89, 245, 97); its right neighbour is (94, 245, 98) and the one
// below (89, 252, 100).
QImage PatternPicture(QSize size, int seed) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            // Blue stays below 128: never the grey of the windows.
            picture.setPixel(x, y, qRgb((seed * 53 + x * 5) & 255, (seed * 97 + y * 7) & 255, (seed * 29 + x + 3 * y) & 127));
    return picture;
}
