#pragma once
// A picture control as the designer's image control: it shows its picture at
// its top-left corner, can take the picture's size, and can draw
// transparently, leaving out every pixel of the picture's bottom-left colour.

#include <QImage>
#include <QWidget>

class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

    // With automatic sizing the control takes its picture's size.
    void SetAutoSize(bool on);
    bool AutoSize() const { return autoSize_; }

    void SetTransparent(bool on);
    bool Transparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Prepare();

    QImage picture_;
    QImage shown_;  // the picture as drawn: the key colour cleared when transparent
    bool autoSize_ = false;
    bool transparent_ = false;
};
