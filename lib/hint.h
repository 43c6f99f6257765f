#pragma once
// tHint: a speech balloon floating over the desktop (loading progress).

#include <cstdint>
#include <memory>
#include <string>

class tHint {
public:
    tHint(const std::string& Text, int32_t Left, int32_t Top, int32_t FillColor, int32_t FontColor,
          int32_t FontSize, uint8_t TailCorner);
    virtual ~tHint();
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
