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
