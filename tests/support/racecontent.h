#pragma once
// The map text that two racing copies of the program save: every save has its
// own length and names its writer and number on every line, and ends with a
// line that counts them, so a load can tell a whole file from a torn or mixed one.

#include "lib/textlist.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <time.h>

namespace RaceContent {

// Every 16th save is longer than one read piece of the store.
inline TextList Lines(const std::string& writer, long number) {
    const long count = number % 16 == 15 ? 3000 : 20 + (number * 7919) % 400;
    TextList lines;
    lines.reserve(size_t(count) + 1);
    for (long k = 0; k < count; ++k)
        lines.push_back(writer + "|" + std::to_string(number) + "|" + std::to_string(k) + "|" +
                        std::string(size_t(k % 37), 'x'));
    lines.push_back("end|" + writer + "|" + std::to_string(number) + "|" + std::to_string(count));
    return lines;
}

struct Seen {
    bool Whole = false;
    std::string Writer;
    long Number = -1;
};

// Whole only when the lines are exactly what Lines(writer, number) gives.
inline Seen Check(const TextList& lines) {
    Seen seen;
    if (lines.empty()) return seen;
    const std::string& last = lines.back();
    if (last.rfind("end|", 0) != 0) return seen;
    const size_t bar = last.find('|', 4);
    if (bar == std::string::npos) return seen;
    const std::string writer = last.substr(4, bar - 4);
    const long number = std::strtol(last.c_str() + bar + 1, nullptr, 10);
    if (lines != Lines(writer, number)) return seen;
    seen.Whole = true;
    seen.Writer = writer;
    seen.Number = number;
    return seen;
}

// A clock that every process on the machine shares, in nanoseconds.
inline int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace RaceContent
