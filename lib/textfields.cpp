/*
 * Cuts one field out of a separated line and reads numbers leniently, each in a single pass over
 * the text.
 */
#include "lib/textfields.h"

std::string ExtractField(const std::string& text, uint8_t n, char separator) {
    // Counts down to the wanted field, which is being read while this is 1. For field 2 of "a|b|c"
    // the first separator sets start to 2, b is counted, and the second separator ends the loop.
    unsigned remaining = n == 0 ? 1 : n;
    size_t start = 0;
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            --remaining;
            if (remaining == 1) start = i + 1;
        } else if (remaining == 1) {
            ++count;
        }
        if (remaining == 0) break;
    }
    if (remaining > 1) return {};  // the field lies beyond the last separator
    return text.substr(start, count);
}

int64_t ParseNumber(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty())) kept += c;
    }
    if (kept.empty() || kept == "-") return 0;

    const bool negative = kept[0] == '-';
    // Accumulate towards the negative side, which holds one value more.
    constexpr int64_t kMin = INT64_MIN;
    int64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < kept.size(); ++i) {
        const int digit = kept[i] - '0';
        // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a
        // digit 8 still fits here, a 9 throws.
        if (value < (kMin + digit) / 10) throw EConvertError("'" + kept + "' is not a valid integer value");
        value = value * 10 - digit;
    }
    if (!negative) {
        // The one value that fits only with a minus sign.
        if (value == kMin) throw EConvertError("'" + kept + "' is not a valid integer value");
        value = -value;
    }
    return value;
}
