#pragma once
// TNewForm: the store of the pictures compiled into the program. It is never
// shown; the message box takes its icons from it and the author window its
// portrait.

#include <QImage>

class TNewForm {
public:
    TNewForm();

    const QImage& Image1() const { return image1_; }  // portrait, 205 x 256
    const QImage& Image2() const { return image2_; }  // information: white bubble, blue i
    const QImage& Image3() const { return image3_; }  // critical error: red disc, white cross
    const QImage& Image4() const { return image4_; }  // warning: yellow triangle, black !
    const QImage& Image5() const { return image5_; }  // question: white bubble, blue ?

private:
    QImage image1_, image2_, image3_, image4_, image5_;
};
