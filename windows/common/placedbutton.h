#pragma once
// A push button at the pixel place and size the designer gave it; the
// caption is UTF-8 source text.

class QPushButton;
class QWidget;

QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top, int width, int height);
