#pragma once
// What a message box shows of a text. A map line can be megabytes long, and
// laying out such a text takes the box a minute: a text beyond kBoxTextLimit
// characters shows its beginning and its end around an ellipsis.

#include <QString>

constexpr qsizetype kBoxTextLimit = 1000;

QString BoxText(const QString& text);
