#pragma once
// What a dialog shows of a text.
//
// A map line can be megabytes long, and laying out such a text takes the box
// a minute: a text beyond kBoxTextLimit characters shows its beginning and its
// end around an ellipsis.
//
// Texts written on Windows break lines with CR LF, and the program's own
// messages with a lone CR; Qt's text layout breaks only at LF and draws a CR
// as a blank. ShownLines turns CR LF, a lone CR and a lone LF each into one LF.

#include <QString>

constexpr qsizetype kBoxTextLimit = 1000;

QString BoxText(const QString& text);

QString ShownLines(const QString& text);
