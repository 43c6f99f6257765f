#pragma once
// An image control of the picture cutter. It holds a picture shown at its
// top-left corner; as the crop picture it shows a rectangle of the loaded
// picture. Moving an edge only records the new rectangle: painting draws
// straight from the loaded picture, and the crop bitmap itself is copied once,
// when Picture() is next read (saving, for instance), however many presses
// came before. A page too large to hold stays in its file: the rectangle is
// then read from there, only the part in sight when painting.

#include "picture/croprect.h"

#include <QImage>
#include <QWidget>
#include <functional>

class CutterImage : public QWidget {
    Q_OBJECT
public:
    // Any rectangle of a page kept in its file, white beyond the page.
    using PageReader = std::function<QImage(const QRect& part)>;

    explicit CutterImage(QWidget* parent);

    // A newly loaded picture, shown whole; the control size is left alone.
    void SetPicture(const QImage& picture);
    // A newly loaded page kept in its file, shown whole.
    void SetPageInFile(QSize size, PageReader reader);
    // False until a picture has been loaded.
    bool HasPicture() const { return hasPicture_; }
    // From now on shows rect of source (null before any load).
    void ShowPart(const QImage& source, const CropRectangle& rect);
    // From now on shows rect of the page in its file.
    void ShowPartOfFile(const CropRectangle& rect);
    // The picture it holds, brought up to date; null for an empty cut-out or
    // before any load. Throws std::bad_alloc when the copy cannot be made,
    // std::runtime_error when a page in its file cannot be read.
    const QImage& Picture();

    // The control's size as it was last set; it may go to zero or below, the
    // widget then has no area. Arithmetic wraps like the cut-out's.
    QSize ControlSize() const { return {controlWidth_, controlHeight_}; }
    void SetControlSize(int32_t width, int32_t height);
    void ChangeControlSize(int32_t dWidth, int32_t dHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintFromFile(QPainter& painter, const QRect& area);

    bool hasPicture_ = false;
    QImage source_;
    PageReader reader_;
    QSize pageSize_;
    CropRectangle shown_;
    QImage picture_;
    bool stale_ = false;
    // What was last read from the file to paint, and where it lies in the page.
    QImage sight_;
    QRect sightInPage_;
    int32_t controlWidth_ = 0;
    int32_t controlHeight_ = 0;
};
