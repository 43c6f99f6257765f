#include "platform/textlabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Room enough for any text: the extent is measured, never clipped.
constexpr int kUnbounded = 1 << 24;
}  // namespace

TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void TextLabel::SetWordWrap(bool on) {
    wordWrap_ = on;
    update();
}

int TextLabel::DrawFlags() const {
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
    if (wordWrap_) flags |= Qt::TextWordWrap;
    return flags;
}

QString TextLabel::MeasuredText() const {
    // An empty label still measures one blank line, so it never collapses.
    const QString shown = text();
    return shown.isEmpty() || shown == QStringLiteral("&") ? shown + QLatin1Char(' ') : shown;
}

QSize TextLabel::TextExtent() const {
    const int width = wordWrap_ ? std::max(1, this->width()) : kUnbounded;
    const QRect bounds = QFontMetrics(font()).boundingRect(QRect(0, 0, width, kUnbounded), DrawFlags(), MeasuredText());
    return QSize(bounds.width(), bounds.height());
}

void TextLabel::AutoSize() { resize(TextExtent()); }

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (autoFillBackground()) painter.fillRect(rect(), palette().brush(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(QRect(0, 0, wordWrap_ ? width() : kUnbounded, kUnbounded), DrawFlags(), text());
}
