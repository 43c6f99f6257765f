#pragma once
// The small hint that follows the pointer while a picture or the field is
// dragged: a frameless window that takes no input and never becomes active,
// placed below and right of the pointer and kept on the screen.

#include <QLabel>

class DragHint : public QLabel {
    Q_OBJECT
public:
    explicit DragHint(QWidget* parent = nullptr);
    // Shows text by the pointer at globalPos, or moves it there.
    void ShowAt(const QString& text, QPoint globalPos);
};
