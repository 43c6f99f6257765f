// The pyramid's page opened from the disk in a real browser (Debian's
// chromium, headless): the whole map shows at first, and a view zoomed in
// to 100 % (the page takes "#zoom/x/y" from its address, as a link to a
// place gives it) shows the tiles of that place, told by their colours.
// Skipped, saying so, only when chromium is not installed or cannot run
// here.
#include "tilesfixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using namespace tilestest;

const QRgb kRed = qRgb(220, 20, 30), kGreen = qRgb(20, 200, 40), kBlue = qRgb(30, 40, 210), kYellow = qRgb(240, 220, 10);

class Browser {
public:
    Browser() : program_(QStandardPaths::findExecutable("chromium")) {}

    // Why it cannot run here; empty when it can.
    QString Trouble() {
        if (program_.isEmpty()) return "chromium is not installed (Debian's package chromium)";
        if (!Screenshot("data:text/html,<p>zemlevid</p>").isNull()) return "";
        return "chromium does not run here: " + lastError_;
    }

    // The page at url in an 800 × 600 window, once it has settled.
    QImage Screenshot(const QString& url) {
        const QString shot = profile_.path() + "/shot.png";
        QFile::remove(shot);
        QProcess browser;
        browser.start(program_, {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                 "--user-data-dir=" + profile_.path() + "/profile", "--window-size=800,600",
                                 "--virtual-time-budget=5000", "--screenshot=" + shot, url});
        if (!browser.waitForFinished(90000)) {
            browser.kill();
            browser.waitForFinished();
        }
        lastError_ = QString::fromLocal8Bit(browser.readAllStandardError()).right(400);
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    }

private:
    QString program_;
    QTemporaryDir profile_;
    QString lastError_;
};

// The share of the screenshot within 3 of each channel of colour.
double Share(const QImage& shot, QRgb colour) {
    long count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) count += Apart(shot.pixel(x, y), colour) <= 3;
    return double(count) / double(shot.width() * shot.height());
}

TEST(TilesViewer, ShowsTheMapAndTheRightTilesZoomedIn) {
    Browser browser;
    if (const QString trouble = browser.Trouble(); !trouble.isEmpty()) GTEST_SKIP() << trouble.toStdString();

    // 2048 × 2048 in four quarters of one colour each: levels 0 to 3.
    TilesFolder folder;
    folder.AddPicture("red", Plain(1024, 1024, kRed));
    folder.AddPicture("green", Plain(1024, 1024, kGreen));
    folder.AddPicture("blue", Plain(1024, 1024, kBlue));
    folder.AddPicture("yellow", Plain(1024, 1024, kYellow));
    folder.AddMap("четыре", {"red|-1000|-500", "green|24|-500", "blue|-1000|524", "yellow|24|524"});
    const std::string out = folder.Root() + "/t";
    ASSERT_EQ(folder.Tiles("четыре", out).Status, 0);
    const QString page = QUrl::fromLocalFile(QString::fromStdString(out + "/index.html")).toString();

    const QImage whole = browser.Screenshot(page);
    ASSERT_FALSE(whole.isNull());
    for (QRgb colour : {kRed, kGreen, kBlue, kYellow}) EXPECT_GT(Share(whole, colour), 0.02) << std::hex << colour;

    // At 100 % about a map pixel (as the map file counts them) in each quarter.
    const struct {
        const char* Place;
        QRgb Colour;
    } places[] = {{"#3/-500/0", kRed}, {"#3/500/0", kGreen}, {"#3/-500/1000", kBlue}, {"#3/500/1000", kYellow}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.Place);
        const QImage zoomed = browser.Screenshot(page + place.Place);
        ASSERT_FALSE(zoomed.isNull());
        // Headless chromium sizes its window for the screenshot at the last
        // moment, so a strip at the top or the bottom may not have its tiles
        // yet; the middle always has.
        EXPECT_GT(Share(zoomed.copy(200, 150, 400, 300), place.Colour), 0.99);
        for (QRgb other : {kRed, kGreen, kBlue, kYellow})
            if (other != place.Colour) EXPECT_LT(Share(zoomed, other), 0.001) << std::hex << other;
    }
}

}  // namespace
