/*
 * Keeps a loading balloon up for the lifetime of one object and rewrites its text as pictures
 * load. ShowProgress drops calls that leave the whole percentage unchanged; the others go through
 * Show to the balloon, then to the watcher. The watcher is one function shared by all balloons, so
 * it stays set from one opening to the next.
 */
#include "windows/editor/openingballoon.h"

#include "lib/hint.h"
#include "platform/application.h"
#include "platform/text1251.h"

#include <cmath>

namespace {

std::function<void(const std::string&)>& Watcher() {
    static std::function<void(const std::string&)> watcher;
    return watcher;
}

// Colours with red in the lowest byte.
constexpr int32_t kLime = 0x00FF00;
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kFontSize = 8;
constexpr uint8_t kNoTail = 4;

}  // namespace

std::string PercentText(double value) {
    // std::round takes halves away from zero: 12.5 gives 13, -12.5 gives -13.
    return std::to_string(static_cast<long long>(std::round(value))) + "%";
}

void OpeningBalloon::SetWatcher(std::function<void(const std::string&)> watcher) { Watcher() = std::move(watcher); }

OpeningBalloon::OpeningBalloon() {
    const QRect work = Application::WorkArea();
    const std::string text = Text1251("Загрузка...");
    hint_ = std::make_unique<tHint>(text, work.width() / 2 - 50, work.height() / 2 - 10, kLime, kYellow, kFontSize,
                                    kNoTail);
    if (Watcher()) Watcher()(text);
}

OpeningBalloon::~OpeningBalloon() {
    // Destroyed first, so the balloon is gone when the watcher gets the empty text.
    hint_.reset();
    if (Watcher()) Watcher()(std::string());
}

void OpeningBalloon::ShowProgress(size_t loaded, size_t total) {
    if (total == 0) return;
    const double value = double(loaded) / double(total) * 100;
    // Only a new whole percentage makes a new text: one comparison a line.
    const long long percent = std::llround(value);
    // percent_ starts at -1, so even 0 is shown: of 300 pictures the first gives 0.33, shown as
    // 0%, the second 0.67, shown as 1%.
    if (percent == percent_) return;
    percent_ = percent;
    Show(Text1251("Загружено: ") + PercentText(value));
}

void OpeningBalloon::Show(const std::string& text) {
    hint_->SetText(text);
    if (Watcher()) Watcher()(text);
}
