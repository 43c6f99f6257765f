#include "platform/textlabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Room enough for any text: the extent is measured, never clipped.
constexpr int kUnbounded = 1 << 24;

int LineWidth(const QFontMetrics& metrics, int flags, const QString& line) {
    return metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), flags, line).width();
}

// The text with a line break wherever the designer's label breaks it: only
// at blanks, a word going to the next line when it would reach past width. A
// word wider than width keeps a line of its own and stays whole; Qt's own
// wrapping would break it after a '/' or '-', splitting a path over lines.
QString BreakAtBlanks(const QFontMetrics& metrics, int flags, const QString& text, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '));
        QString line = words.front();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString longer = line + QLatin1Char(' ') + words[i];
            if (LineWidth(metrics, flags, longer) <= width) {
                line = longer;
                continue;
            }
            // The blanks where a line breaks are not shown.
            while (line.endsWith(QLatin1Char(' '))) line.chop(1);
            lines << line;
            line = words[i];
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void TextLabel::SetWordWrap(bool on) {
    wordWrap_ = on;
    update();
}

int TextLabel::DrawFlags() const { return Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs; }

QString TextLabel::LaidOutText(int wrapWidth) const {
    if (!wordWrap_) return text();
    return BreakAtBlanks(QFontMetrics(font()), DrawFlags(), text(), std::max(1, wrapWidth));
}

QString TextLabel::MeasuredText(int wrapWidth) const {
    // An empty label still measures one blank line, so it never collapses.
    const QString shown = LaidOutText(wrapWidth);
    return shown.isEmpty() || shown == QStringLiteral("&") ? shown + QLatin1Char(' ') : shown;
}

QSize TextLabel::TextExtent() const {
    const QRect bounds = QFontMetrics(font()).boundingRect(QRect(0, 0, kUnbounded, kUnbounded), DrawFlags(),
                                                           MeasuredText(width()));
    return QSize(bounds.width(), bounds.height());
}

void TextLabel::AutoSize() {
    // The lines stay broken where they were measured, also when one wide
    // word has made the label wider than that.
    wrapWidth_ = width();
    resize(TextExtent());
    autoSized_ = size();
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (autoFillBackground()) painter.fillRect(rect(), palette().brush(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const int wrapWidth = size() == autoSized_ ? wrapWidth_ : width();
    painter.drawText(QRect(0, 0, kUnbounded, kUnbounded), DrawFlags(), LaidOutText(wrapWidth));
}
