/*
 * Checks the last two digits before the last one, so 112 takes many although it ends in 2.
 */
#include "windows/common/countedword.h"

QString Counted(int64_t count, const char* one, const char* few, const char* many) {
    const int64_t tens = count % 100;
    const int64_t last = count % 10;
    const char* word = (tens >= 11 && tens <= 14) ? many : last == 1 ? one : (last >= 2 && last <= 4) ? few : many;
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word);
}
