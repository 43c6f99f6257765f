// The opening balloon is redrawn for every change of its text while a map
// loads: the cost of one redraw (picture, mask, immediate repaint), and of a
// SetText with the text unchanged, which must cost next to nothing.
#include "lib/hint.h"
#include "lib/hintpicture.h"
#include "platform/application.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double Microseconds(int count, const std::function<void(int)>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work(i);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    tHint hint("Opening: 0%", 200, 200, 0, 0, 0, 0);
    const double changed = Microseconds(2000, [&](int i) { hint.SetText("Opening: " + std::to_string(i) + "%"); });
    const double same = Microseconds(200000, [&](int) { hint.SetText(hint.Text()); });
    const HintLayout layout = LayOutHint(QSize(120, 13), 0);
    const double picture = Microseconds(2000, [&](int) { DrawHintPicture(layout, 0, 0x00FFFF); });
    std::printf("redraw with a new text: %8.1f us\n  of which the picture: %8.1f us\nSetText, same text:     %8.3f us\n",
                changed, picture, same);
    return 0;
}
