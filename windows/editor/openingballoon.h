#pragma once
// The progress balloon of a map opening: "Загрузка..." in the middle of the
// work area, then the share of pictures loaded. It lives exactly as long as
// this object, so an opening that ends on an error takes it away too.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class tHint;

// value rounded to the nearest whole number, halves away from zero, then "%".
std::string PercentText(double value);

class OpeningBalloon {
public:
    OpeningBalloon();
    ~OpeningBalloon();
    OpeningBalloon(const OpeningBalloon&) = delete;
    OpeningBalloon& operator=(const OpeningBalloon&) = delete;

    // "Загружено: " and the rounded percentage; the balloon is redrawn only
    // when that text changes, so at most 101 times however long the map.
    void ShowProgress(size_t loaded, size_t total);

    // Watches every text the balloon is given, and its end (an empty text);
    // an empty function stops watching. For tests.
    static void SetWatcher(std::function<void(const std::string& text)> watcher);

private:
    void Show(const std::string& text);

    std::unique_ptr<tHint> hint_;
    long long percent_ = -1;  // shown so far; -1: none yet
};
