#pragma once
// An image control of the picture cutter. It holds a picture shown at its
// top-left corner; as the crop picture it shows a rectangle of the loaded
// picture. Moving an edge only records the new rectangle: painting draws
// straight from the loaded picture, and the crop bitmap itself is copied once,
// when Picture() is next read (saving, for instance), however many presses
// came before.

#include "picture/croprect.h"

#include <QImage>
#include <QWidget>

class CutterImage : public QWidget {
    Q_OBJECT
public:
    explicit CutterImage(QWidget* parent);

    // A newly loaded picture, shown whole; the control size is left alone.
    void SetPicture(const QImage& picture);
    // False until a picture has been loaded.
    bool HasPicture() const { return !source_.isNull(); }
    // From now on shows rect of source (null before any load).
    void ShowPart(const QImage& source, const CropRectangle& rect);
    // The picture it holds, brought up to date; null for an empty cut-out or
    // before any load. Throws std::bad_alloc when the copy cannot be made.
    const QImage& Picture();

    // The control's size as it was last set; it may go to zero or below, the
    // widget then has no area. Arithmetic wraps like the cut-out's.
    QSize ControlSize() const { return {controlWidth_, controlHeight_}; }
    void SetControlSize(int32_t width, int32_t height);
    void ChangeControlSize(int32_t dWidth, int32_t dHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage source_;
    CropRectangle shown_;
    QImage picture_;
    bool stale_ = false;
    int32_t controlWidth_ = 0;
    int32_t controlHeight_ = 0;
};
