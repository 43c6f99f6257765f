#pragma once
// The pictures compiled into the program: the message box takes its icons
// from here and the author window its portrait.

#include <QImage>

class BuiltInPictures {
public:
    BuiltInPictures();

    const QImage& Portrait() const { return portrait_; }             // 205 x 256
    const QImage& InformationIcon() const { return information_; }  // white bubble, blue i
    const QImage& ErrorIcon() const { return error_; }              // red disc, white cross
    const QImage& WarningIcon() const { return warning_; }          // yellow triangle, black !
    const QImage& QuestionIcon() const { return question_; }        // white bubble, blue ?

private:
    QImage portrait_, information_, error_, warning_, question_;
};
