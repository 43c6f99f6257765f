#include "platform/boxtext.h"

namespace {

constexpr qsizetype kHead = 760;  // where the text says what it is about
constexpr qsizetype kTail = 200;  // its end: a file's extension, the error's wording

// Never between the halves of a surrogate pair.
qsizetype CharBoundary(const QString& text, qsizetype position) {
    return position > 0 && position < text.size() && text[position].isLowSurrogate() ? position - 1 : position;
}

}  // namespace

QString BoxText(const QString& text) {
    if (text.size() <= kBoxTextLimit) return text;
    const qsizetype head = CharBoundary(text, kHead);
    const qsizetype tail = CharBoundary(text, text.size() - kTail);
    return text.left(head) + QStringLiteral(" … ") + text.mid(tail);
}

QString ShownLines(const QString& text) {
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r')) {
            lines += text[i];
            continue;
        }
        lines += QLatin1Char('\n');
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    }
    return lines;
}
