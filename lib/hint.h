#pragma once
// tHint: a speech balloon floating over the desktop (loading progress). A
// frameless window that takes no input and stays on top; black is see-through
// (a real window mask), the outline is colour 1, which looks black. Every
// redraw repaints at once, so the balloon shows progress even while the
// caller keeps the user-interface thread busy.

#include <cstdint>
#include <memory>
#include <string>

class ImageControl;
class QLabel;
class QWidget;
class TextLabel;

class tHint {
public:
    // Non-positive colours and size are replaced: fill yellow, text colour 1,
    // 10 points. Colours are 32-bit with red in the lowest byte; TailCorner 0
    // top right, 1 bottom left, 2 top left, 3 bottom right, else no tail.
    tHint(const std::string& Text, int32_t Left, int32_t Top, int32_t FillColor, int32_t FontColor,
          int32_t FontSize, uint8_t TailCorner);
    ~tHint();
    tHint(const tHint&) = delete;
    tHint& operator=(const tHint&) = delete;

    // Redraws only when the text differs byte for byte.
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

    int32_t Left() const { return left_; }  // as requested, before clamping
    int32_t Top() const { return top_; }
    int32_t FillColor() const { return fillColor_; }
    int32_t FontColor() const { return fontColor_; }
    int32_t FontSize() const { return fontSize_; }
    uint8_t TailCorner() const { return tailCorner_; }

    QWidget* Window() const { return window_.get(); }
    ImageControl* Picture() const { return picture_; }
    QLabel* Label() const;

    // Puts every balloon on the screen just below window (a box that must not
    // be covered) and its frame, still above the windows under it. On a
    // window manager's desktop a box it maps later may otherwise come below a
    // balloon, which bypasses the manager. Waits for window to be on the
    // screen; does nothing off X11 or when no balloon is shown.
    static void StackAllBelow(const QWidget* window);

private:
    void Redraw();

    std::string text_;
    int32_t left_, top_, fillColor_, fontColor_, fontSize_;
    uint8_t tailCorner_;
    std::unique_ptr<QWidget> window_;
    ImageControl* picture_ = nullptr;  // owned by the window
    TextLabel* label_ = nullptr;       // owned by the window, above the picture
};
