#pragma once
// A static text shown as the designer's label shows it: an ampersand
// underlines the next character ("&&" shows one ampersand), line breaks start
// new lines, tabs expand, and automatic sizing gives the label the size of its
// text, wrapping at the label's current width when word wrap is on. Lines
// wrap only at blanks.

#include <QLabel>

class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(QWidget* parent);

    void SetWordWrap(bool on);

    // Resizes the label to its text: with word wrap the lines break at the
    // present width and the label takes its longest line's width (wider only
    // when one word is); without it every line is laid out whole.
    void AutoSize();

    // The size the text needs, the same measurement AutoSize uses.
    QSize TextExtent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int DrawFlags() const;
    QString LaidOutText(int wrapWidth) const;
    QString MeasuredText(int wrapWidth) const;

    bool wordWrap_ = false;
    // Where AutoSize broke the lines, kept while the label has the size it gave.
    int wrapWidth_ = 0;
    QSize autoSized_{-1, -1};
};
