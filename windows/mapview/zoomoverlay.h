#pragma once
// The zoom of the map view shown for a moment in a corner of the view
// ("25 %"), after each change of zoom. It takes no input: clicks and the
// wheel go to the pictures under it.

#include <QLabel>
#include <QTimer>

class ZoomOverlay : public QLabel {
public:
    explicit ZoomOverlay(QWidget* view);
    // Shows text in the view's bottom-left corner for a moment, from now.
    void Flash(const QString& text);

private:
    QTimer hideTimer_;
};
