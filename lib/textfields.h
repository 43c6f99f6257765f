#pragma once
// Taking a map line apart: one field of a separated text, and the lenient
// number reader.

#include <cstdint>
#include <stdexcept>
#include <string>

// A number that does not fit 64 bits. The message names the text, e.g.
// "'9223372036854775808' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Field n (from 1; 0 counts as 1) of text split by separator; empty beyond the
// last separator.
std::string ExtractField(const std::string& text, uint8_t n, char separator);

// Keeps the digits and a leading minus, drops everything else; empty or "-"
// alone gives 0. Throws EConvertError outside the signed 64-bit range.
int64_t ParseNumber(const std::string& text);
