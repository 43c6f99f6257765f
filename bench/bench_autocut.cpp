// The cutter's automatic cut on a 10,000 x 10,000 picture with margins of
// 1,000 on every edge (400 presses of the edge buttons), against one plain
// copy of the same rectangle in the same run. Also times the load itself.
#include "windows/cutter/picturecutter.h"
#include "windows/cutter/cutterimage.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds on the steady clock, which a change of the system time cannot disturb.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; five values give
// the third smallest, an even count the upper of the middle two.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    constexpr int kSize = 10000;
    constexpr int kMargin = 1000;
    constexpr int kRuns = 5;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.bmp"));
    {
        // The block frees this picture's 300,000,000 bytes of pixels before the load is timed.
        QImage picture(kSize, kSize, QImage::Format_BGR888);
        for (int y = 0; y < kSize; ++y) {
            uchar* row = picture.scanLine(y);
            // Bytes step by 7 along a row and by 13 down a column, modulo 256, so a cut one pixel
            // off sideways differs by 21 in every byte and cannot pass the comparison below.
            for (int x = 0; x < kSize * 3; ++x) row[x] = uchar((x * 7 + y * 13) & 0xFF);
        }
        if (!picture.save(file, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    PictureCutter form;
    auto start = Clock::now();
    form.LoadPicture(FromQString(file));
    const double loadMs = MillisecondsSince(start);
    // Kept for all the runs: each one starts from it again, and the plain copy is taken from it.
    const QImage source = form.Loaded->Picture();
    std::printf("load of %dx%d (format %d): %.1f ms\n", source.width(), source.height(), int(source.format()), loadMs);

    const QString margin = QString::number(kMargin);
    for (QLineEdit* edit : {form.LeftMargin, form.TopMargin, form.RightMargin, form.BottomMargin}) edit->setText(margin);
    // Ticked only after the load, so the load timed above ran without it.
    form.AutoCutOnLoad->setChecked(true);

    std::vector<double> autoCut, plainCopy;
    for (int run = 0; run < kRuns; ++run) {
        // Back to the state right after a load.
        form.CropRect = {0, 0, kSize, kSize};
        // Without this reset the second run would start from the picture the first had already
        // cut.
        form.CutOut->SetPicture(source);
        form.CutOut->SetControlSize(kSize, kSize);

        start = Clock::now();
        form.AutoCut();
        const QImage cut = form.CutOut->Picture();  // what saving or painting needs
        autoCut.push_back(MillisecondsSince(start));

        start = Clock::now();
        // copy takes a width and height, not a far corner: 10,000 - 2 x 1,000 = 8,000 each way.
        const QImage plain = source.copy(kMargin, kMargin, kSize - 2 * kMargin, kSize - 2 * kMargin);
        plainCopy.push_back(MillisecondsSince(start));

        // Compares pixels, outside both timed spans; a mismatch ends the run before any median is
        // printed.
        if (cut != plain) {
            std::fprintf(stderr, "the automatic cut differs from the plain copy\n");
            return 1;
        }
    }
    const double a = Median(autoCut), p = Median(plainCopy);
    // At 10 pixels a press, a margin of 1,000 takes 100 presses an edge, 400 in all.
    std::printf("automatic cut, margins %d (%d presses) + crop copy: median %.1f ms\n", kMargin,
                4 * (kMargin / 10), a);
    std::printf("plain copy of the %dx%d result: median %.1f ms\n", kSize - 2 * kMargin, kSize - 2 * kMargin, p);
    // The target is only printed; a higher ratio still exits with 0.
    std::printf("ratio: %.2f (target <= 2)\n", a / p);
    return 0;
}
