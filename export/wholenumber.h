#pragma once
// A whole number typed on the command line: decimal digits only, at most
// `digits` of them (so it cannot overflow), within [least, most].

#include <optional>
#include <string>

inline std::optional<int> WholeNumberIn(const std::string& text, size_t digits, int least, int most) {
    if (text.empty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < least || value > most) return std::nullopt;
    return value;
}
