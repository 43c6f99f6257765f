// Draws the pictures compiled into the program: four 32 x 32 message-box icons
// on white, the 205 x 256 emblem of the author window and the program's own
// icon (the emblem's globe) at the desktop's sizes in icons/. Run it once when a
// picture changes and commit what it writes:
//
//   g++ -std=c++20 -fPIC make_pictures.cpp -o make_pictures $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen ./make_pictures /usr/share/xplanet/images/earth.jpg ..
//
// The globe is Debian's xplanet-images Blue Marble picture (NASA, public domain).
// Everything is drawn at a larger scale and reduced, so edges come out smooth.

#include <QtGui>
#include <cmath>
#include <cstdio>

namespace {

// Shapes are given in units of the finished 32 x 32 icon; the painters scale them by this factor,
// so changing it alters the smoothness, not the layout.
constexpr int kScale = 8;                      // icons are drawn 8 times larger
const QColor kDialogGrey(0xEF, 0xEF, 0xEF);     // what the icons stand on in the box
const QRgb kWhite = qRgb(255, 255, 255);

// The reduced icon over the dialog colour, with untouched pixels exactly white
// (the key colour) and no pixel of the drawing itself pure white.
QImage FinishIcon(const QImage& large) {
    // The canvas is premultiplied, so clear pixels add no colour of their own while scaling. The
    // change to plain ARGB32 then gives back the unmultiplied colours that mix below expects.
    const QImage small = large.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    QImage icon(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = small.pixel(x, y);
            const int a = qAlpha(p);
            // Coverage below about 3 percent counts as untouched; otherwise a faint fringe of
            // near-grey pixels would surround the drawing instead of the key colour.
            if (a < 8) {
                icon.setPixel(x, y, kWhite);
                continue;
            }
            // Blends by alpha in whole numbers: black at alpha 128 over grey 239 gives (0 * 128 +
            // 239 * 127) / 255 = 119.
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a)) / 255; };
            QRgb c = a == 255 ? (p | 0xFF000000)
                              : qRgb(mix(qRed(p), kDialogGrey.red()), mix(qGreen(p), kDialogGrey.green()),
                                     mix(qBlue(p), kDialogGrey.blue()));
            // The bubble's gradient starts at pure white, so its highlight could otherwise match
            // the key colour and be taken for background.
            if ((c & RGB_MASK) == (kWhite & RGB_MASK)) c = qRgb(254, 254, 254);
            icon.setPixel(x, y, c);
        }
    return icon;
}

// A new QImage holds undefined pixels, so the clear fill is needed before anything is painted:
// FinishIcon tells drawing from background by alpha alone.
QImage LargeCanvas() {
    QImage large(32 * kScale, 32 * kScale, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    return large;
}

// Must be called before the shape itself is filled, so that only the offset edge at the lower
// right stays visible. The offset is in icon units, and save and restore keep it from shifting
// what is drawn next.
void Shadow(QPainter& p, const QPainterPath& shape) {
    p.save();
    p.translate(0.9, 1.2);
    p.fillPath(shape, QColor(0, 0, 0, 45));
    p.restore();
}

// A speech bubble: a round body with a short tail to the lower left.
QPainterPath BubblePath() {
    // The tail starts inside the ellipse and the two are united into one outline; drawn apart, the
    // pen would leave a seam across the bubble where they meet.
    QPainterPath body;
    body.addEllipse(QRectF(2.5, 2.5, 27, 22.5));
    QPainterPath tail;
    tail.moveTo(7.5, 19.0);
    tail.cubicTo(7.5, 23.5, 6.0, 27.0, 3.5, 29.5);
    tail.cubicTo(8.5, 28.5, 12.0, 26.5, 14.0, 23.8);
    tail.closeSubpath();
    return body.united(tail);
}

// glyph runs last, on top of the bubble, with the painter still scaled to the 32-unit grid and
// still holding the outline's pen. A glyph that draws with drawPath or drawEllipse must therefore
// set its own pen and brush.
QImage Bubble(const std::function<void(QPainter&)>& glyph) {
    QImage large = LargeCanvas();
    QPainter p(&large);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    const QPainterPath bubble = BubblePath();
    Shadow(p, bubble);
    QLinearGradient fill(0, 2, 0, 29);
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(0.55, QColor(0xF4, 0xF7, 0xFB));
    fill.setColorAt(1, QColor(0xD8, 0xE2, 0xEE));
    p.fillPath(bubble, fill);
    p.setPen(QPen(QColor(0x4A, 0x5F, 0x7E), 1.0));
    p.drawPath(bubble);
    glyph(p);
    return FinishIcon(large);
}

const QColor kBlue(0x1F, 0x5F, 0xC8);

QImage Information() {
    return Bubble([](QPainter& p) {
        QLinearGradient blue(0, 6, 0, 22);
        blue.setColorAt(0, QColor(0x3A, 0x7F, 0xE6));
        blue.setColorAt(1, QColor(0x16, 0x4C, 0xA8));
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(16, 7.6), 2.3, 2.3);
        QPainterPath stem;
        stem.addRoundedRect(QRectF(14.1, 11.2, 3.8, 10.3), 1.0, 1.0);
        stem.addRect(QRectF(12.6, 11.2, 3.0, 2.0));   // the serif at the top left
        stem.addRoundedRect(QRectF(12.4, 20.0, 7.2, 1.8), 0.6, 0.6);  // the foot
        // The parts overlap, for instance stem and serif between x 14.1 and 15.6. Under the path's
        // default odd-even rule such areas would come out as holes; simplified merges them.
        p.drawPath(stem.simplified());
    });
}

QImage Question() {
    return Bubble([](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(19);
        QPainterPath mark;
        mark.addText(0, 0, font, QStringLiteral("?"));
        // Text is placed by its baseline, so the mark is centred by its real outline instead: its
        // box is moved until its middle lies at (16, 14), close to the middle of the bubble's
        // body.
        const QRectF box = mark.boundingRect();
        mark.translate(16 - box.center().x(), 14.0 - box.center().y());
        QLinearGradient blue(0, 5, 0, 23);
        blue.setColorAt(0, QColor(0x3A, 0x7F, 0xE6));
        blue.setColorAt(1, QColor(0x16, 0x4C, 0xA8));
        p.fillPath(mark, blue);
    });
}

QImage Error() {
    QImage large = LargeCanvas();
    QPainter p(&large);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    QPainterPath disc;
    disc.addEllipse(QRectF(1.5, 1.5, 28.5, 28.5));
    Shadow(p, disc);
    // The focal point sits up and to the left of the disc's middle, which puts the highlight there
    // and darkens the lower right, in keeping with the shadow.
    QRadialGradient red(QPointF(12, 10), 20, QPointF(11, 8));
    red.setColorAt(0, QColor(0xFF, 0x8A, 0x7A));
    red.setColorAt(0.35, QColor(0xE8, 0x30, 0x22));
    red.setColorAt(1, QColor(0xA8, 0x10, 0x0C));
    p.fillPath(disc, red);
    p.setPen(QPen(QColor(0x80, 0x0C, 0x08), 1.0));
    p.drawPath(disc);
    // Both strokes cross at (15.75, 15.75), the centre of the disc. The colour is one step off
    // white, clear of the key colour.
    QPen cross(QColor(0xFE, 0xFE, 0xFE), 3.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(10.6, 10.6), QPointF(20.9, 20.9));
    p.drawLine(QPointF(20.9, 10.6), QPointF(10.6, 20.9));
    return FinishIcon(large);
}

QImage Warning() {
    QImage large = LargeCanvas();
    QPainter p(&large);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    QPainterPath triangle;
    triangle.moveTo(16, 2.2);
    triangle.lineTo(30.2, 28.6);
    triangle.lineTo(1.8, 28.6);
    triangle.closeSubpath();
    // Rounded corners: stroke the outline thickly with round joins.
    QPainterPathStroker stroker;
    // Half the width falls outside the triangle, so the shape grows by 1.2 on each side: from 0.6
    // to 31.4 across and down to 29.8, still within the 32 units. A wider stroke would soon be cut
    // off.
    stroker.setWidth(2.4);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath shape = triangle.united(stroker.createStroke(triangle)).simplified();
    Shadow(p, shape);
    QLinearGradient yellow(0, 2, 0, 30);
    yellow.setColorAt(0, QColor(0xFF, 0xEC, 0x6E));
    yellow.setColorAt(0.6, QColor(0xFC, 0xD0, 0x1C));
    yellow.setColorAt(1, QColor(0xF0, 0xA8, 0x08));
    p.fillPath(shape, yellow);
    p.setPen(QPen(QColor(0x9A, 0x6A, 0x00), 0.9));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    QPainterPath bar;
    bar.moveTo(14.2, 10.0);
    bar.lineTo(17.8, 10.0);
    bar.lineTo(17.0, 21.0);
    bar.lineTo(15.0, 21.0);
    bar.closeSubpath();
    // The same rounding for the bar of the exclamation mark, adding 0.4 all round.
    QPainterPathStroker round;
    round.setWidth(0.8);
    round.setJoinStyle(Qt::RoundJoin);
    p.drawPath(bar.united(round.createStroke(bar)));
    p.drawEllipse(QPointF(16, 24.6), 1.9, 1.9);
    return FinishIcon(large);
}

// ---- the emblem -----------------------------------------------------------

QRgb Sample(const QImage& map, double lon, double lat) {
    // Takes radians and a map whose columns run evenly from longitude -180 to 180 and whose rows
    // run from the north pole down. On a 3600 x 1800 map, longitude 0 and latitude 0 land on
    // column 1800, row 900.
    double u = (lon + M_PI) / (2 * M_PI) * map.width();
    double v = (M_PI / 2 - lat) / M_PI * map.height();
    // Longitude wraps while latitude stops at the poles. fmod keeps the sign, hence the second
    // round: with a width of 360, 415 becomes 55 and -10 becomes 350.
    u = std::fmod(std::fmod(u, map.width()) + map.width(), map.width());
    v = std::clamp(v, 0.0, map.height() - 1.0);
    const int x0 = int(u), y0 = int(v);
    // The right-hand neighbour of the last column is column 0, so no seam shows at the map's edge;
    // the last row has none below and uses itself.
    const int x1 = (x0 + 1) % map.width(), y1 = std::min(y0 + 1, map.height() - 1);
    const double fx = u - x0, fy = v - y0;
    auto lerp = [](QRgb a, QRgb b, double t, int (*ch)(QRgb)) { return ch(a) * (1 - t) + ch(b) * t; };
    const QRgb a = map.pixel(x0, y0), b = map.pixel(x1, y0), c = map.pixel(x0, y1), d = map.pixel(x1, y1);
    auto channel = [&](int (*ch)(QRgb)) { return int(lerp(a, b, fx, ch) * (1 - fy) + lerp(c, d, fx, ch) * fy + 0.5); };
    return qRgb(channel(qRed), channel(qGreen), channel(qBlue));
}

// An orthographic view of the Earth, lit from the upper left, with a faint
// graticule every 30 degrees where there is room for it.
void DrawGlobe(QImage& target, QPointF centre, double radius, const QImage& map, bool graticule = true) {
    // The point of the Earth facing the viewer, 55 degrees east and 32 north. target must have
    // 32-bit pixels, and the globe with a pixel's margin must lie inside it, since the rows are
    // written directly without a bounds check.
    const double lon0 = 55 * M_PI / 180, lat0 = 32 * M_PI / 180;
    const double sinLat0 = std::sin(lat0), cosLat0 = std::cos(lat0);
    const double lx = -0.55, ly = 0.55, lz = 0.63;  // light direction, x right, y up, z towards the viewer
    for (int py = int(centre.y() - radius) - 1; py <= int(centre.y() + radius) + 1; ++py) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
        for (int px = int(centre.x() - radius) - 1; px <= int(centre.x() + radius) + 1; ++px) {
            // Measures from the pixel's middle in globe radii, with y turned to point up, so rr >
            // 1 means outside the disc. z is then the height of the sphere's surface towards the
            // viewer.
            const double x = (px + 0.5 - centre.x()) / radius, y = -(py + 0.5 - centre.y()) / radius;
            const double rr = x * x + y * y;
            if (rr > 1) continue;
            const double z = std::sqrt(1 - rr);
            // Undoes the projection by tilting the point back by lat0. At the centre x and y are 0
            // and z is 1, which gives back exactly lat0 and lon0.
            const double lat = std::asin(y * cosLat0 + z * sinLat0);
            const double lon = lon0 + std::atan2(x, z * cosLat0 - y * sinLat0);
            QRgb c = Sample(map, lon, lat);
            // Graticule: thin golden lines.
            const double degLat = lat * 180 / M_PI, degLon = lon * 180 / M_PI;
            // Half a line's thickness in degrees. A pixel spans more degrees towards the edge,
            // hence the division by z, held at 0.15 so that it cannot blow up. With the emblem's
            // radius of 296 it is about 0.17 degrees at the centre.
            const double pixelDeg = 180 / M_PI / radius / std::max(z, 0.15) * 0.9;
            auto nearLine = [pixelDeg](double deg) {
                // m is the signed distance to the nearest multiple of 30: 61 gives 76 mod 30 - 15
                // = 1, and 59 gives -1.
                const double m = std::fmod(std::fabs(deg) + 15, 30) - 15;
                return std::fabs(m) < pixelDeg;
            };
            double r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (graticule && (nearLine(degLat) || (nearLine(degLon * std::cos(lat)) && std::fabs(degLat) < 80))) {
                r = r * 0.55 + 240 * 0.45;
                g = g * 0.55 + 200 * 0.45;
                b = b * 0.55 + 110 * 0.45;
            }
            // The side turned away keeps 0.35 of its brightness and the brightest spot reaches
            // about 1.2, which is why the channels are capped at 255 below.
            const double light = 0.35 + 0.85 * std::max(0.0, x * lx + y * ly + z * lz);
            // The haze is 0 at the centre, 0.125 where z is 0.5 and 1 at the very edge, where it
            // replaces the map's colour entirely.
            const double rim = std::pow(1 - z, 3);  // a blue haze towards the limb
            r = std::min(255.0, r * light * (1 - rim) + 120 * rim);
            g = std::min(255.0, g * light * (1 - rim) + 170 * rim);
            b = std::min(255.0, b * light * (1 - rim) + 255 * rim);
            line[px] = qRgb(int(r), int(g), int(b));
        }
    }
}

QImage Emblem(const QImage& earth) {
    // The painter is not scaled here, unlike for the icons, so each length and font size must be
    // multiplied by s.
    constexpr int s = 4;  // drawn four times larger
    const QImage map = earth.convertToFormat(QImage::Format_RGB32);
    QImage large(205 * s, 256 * s, QImage::Format_RGB32);
    {
        QPainter p(&large);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, large.height());
        sky.setColorAt(0, QColor(0x06, 0x12, 0x2A));
        sky.setColorAt(0.6, QColor(0x0E, 0x2A, 0x52));
        sky.setColorAt(1, QColor(0x08, 0x18, 0x33));
        p.fillRect(large.rect(), sky);
        // A few fixed stars.
        QRandomGenerator stars(1957);
        for (int i = 0; i < 70; ++i) {
            const QPointF at(stars.bounded(205 * s), stars.bounded(170 * s));
            const double size = 0.6 + stars.generateDouble() * 1.6;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 240, 90 + stars.bounded(140)));
            p.drawEllipse(at, size, size);
        }
        // Glow round the globe.
        const QPointF centre(102.5 * s, 98 * s);
        const double radius = 74 * s;
        // The globe's edge falls at 1 / 1.22 = 0.82 of this gradient, so only the fading part
        // shows around it. The pen is still off from the stars, so the glow gets no outline.
        QRadialGradient glow(centre, radius * 1.22);
        glow.setColorAt(0.78, QColor(90, 160, 255, 150));
        glow.setColorAt(0.86, QColor(60, 120, 230, 60));
        glow.setColorAt(1, QColor(40, 90, 200, 0));
        p.setBrush(glow);
        p.drawEllipse(centre, radius * 1.22, radius * 1.22);
        // DrawGlobe writes into the image's memory itself, so this painter is ended first and a
        // new one opened for what lies on top.
        p.end();
        DrawGlobe(large, centre, radius, map);
        QPainter q(&large);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(QColor(170, 205, 255, 160), 1.2 * s));
        q.setBrush(Qt::NoBrush);
        // Besides being decoration, the ring covers the globe's edge, which DrawGlobe leaves
        // jagged because it sets whole pixels only.
        q.drawEllipse(centre, radius, radius);
        // Frame.
        q.setPen(QPen(QColor(0xC8, 0xA8, 0x5A), 1.5 * s));
        // Both frames are centred: 3.5 + 198 leaves 3.5 of the 205 units on the right, and 6.5 +
        // 192 leaves 6.5.
        q.drawRoundedRect(QRectF(3.5 * s, 3.5 * s, 198 * s, 249 * s), 6 * s, 6 * s);
        q.setPen(QPen(QColor(0xC8, 0xA8, 0x5A, 110), 0.6 * s));
        q.drawRoundedRect(QRectF(6.5 * s, 6.5 * s, 192 * s, 243 * s), 4 * s, 4 * s);
        // The program's name and what it is.
        QFont title(QStringLiteral("DejaVu Serif"));
        title.setBold(true);
        title.setPixelSize(25 * s);
        title.setLetterSpacing(QFont::AbsoluteSpacing, 0.8 * s);
        q.setFont(title);
        q.setPen(QColor(0xF2, 0xDE, 0xA4));
        q.drawText(QRectF(0, 184 * s, 205 * s, 32 * s), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Землевид"));
        q.setPen(QPen(QColor(0xC8, 0xA8, 0x5A), 0.7 * s));
        // The globe ends at 98 + 74 = 172, so the name, this rule and the subtitle share the space
        // below it; moving one means checking the others.
        q.drawLine(QPointF(38 * s, 219 * s), QPointF(167 * s, 219 * s));
        QFont subtitle(QStringLiteral("DejaVu Sans"));
        subtitle.setPixelSize(11 * s);
        q.setFont(subtitle);
        q.setPen(QColor(0xD6, 0xE2, 0xF2));
        q.drawText(QRectF(0, 222 * s, 205 * s, 16 * s), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Географическая карта"));
    }
    return large.scaled(205, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// The program's icon: the emblem's globe in its glow on a clear ground. Below
// 48 pixels the graticule would only blur the continents.
QImage ProgramIcon(const QImage& earth, int size) {
    constexpr int s = 8;
    const int large = size * s;
    QImage canvas(large, large, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QPointF centre(large / 2.0, large / 2.0);
    // The glow reaches half the canvas, so the globe's edge again lies at 0.41 / 0.5 = 0.82 of the
    // gradient. The block below ends its painter before DrawGlobe touches the pixels.
    const double radius = large * 0.41;
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QRadialGradient glow(centre, large / 2.0);
        glow.setColorAt(0.80, QColor(90, 160, 255, 170));
        glow.setColorAt(0.90, QColor(60, 120, 230, 70));
        glow.setColorAt(1, QColor(40, 90, 200, 0));
        p.setBrush(glow);
        p.drawEllipse(centre, large / 2.0, large / 2.0);
    }
    DrawGlobe(canvas, centre, radius, earth.convertToFormat(QImage::Format_RGB32), size >= 48);
    QPainter q(&canvas);
    q.setRenderHint(QPainter::Antialiasing);
    q.setBrush(Qt::NoBrush);
    // The ring is never thinner than one finished pixel: sizes 16 to 64 get 1, 128 gets 2 and 256
    // gets 4.
    q.setPen(QPen(QColor(0xC8, 0xA8, 0x5A), std::max(1.0, size / 64.0) * s));
    q.drawEllipse(centre, radius, radius);
    q.end();
    // Alpha is kept here, unlike in FinishIcon, so the glow fades into whatever the icon is shown
    // on.
    return canvas.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv) {
    // Needed although no window opens: Qt's fonts, used for the question mark and the emblem's
    // text, work only once the application object exists.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures EARTH.jpg RESOURCES-FOLDER\n");
        return 2;
    }
    // The map is read before any folder is made, so a wrong path leaves nothing behind. Exit code
    // 2 means wrong usage, 1 an unreadable map or a failed save.
    const QImage earth(QString::fromLocal8Bit(argv[1]));
    if (earth.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    QDir().mkpath(folder);
    // The chain stops at the first picture that cannot be saved, and the loop below then draws no
    // icons either.
    bool ok = Information().save(folder + "information.png") && Error().save(folder + "error.png") &&
              Warning().save(folder + "warning.png") && Question().save(folder + "question.png") &&
              Emblem(earth).save(folder + "portrait.png");
    // save does not create folders, so this one must exist before the loop.
    QDir().mkpath(folder + "icons");
    for (int size : {16, 32, 48, 64, 128, 256})
        ok = ok && ProgramIcon(earth, size).save(folder + QStringLiteral("icons/zemlevid-%1.png").arg(size));
    return ok ? 0 : 1;
}
