// Arbitrary bytes as a map or catalogue file: the store loads them, and every
// line is taken apart as the opening does. A number beyond 64 bits is the one
// failure allowed; every result is also checked against a plain reading.
#include "fuzztarget.h"

#include "lib/textfields.h"
#include "lib/textlist.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// ParseNumber as the text says, with 128-bit arithmetic: false beyond 64 bits.
bool ReferenceNumber(const std::string& text, int64_t& value) {
    std::string kept;
    for (const char c : text)
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty())) kept += c;
    value = 0;
    if (kept.empty() || kept == "-") return true;
    const bool negative = kept[0] == '-';
    __int128 number = 0;
    for (size_t i = negative ? 1 : 0; i < kept.size(); ++i) {
        number = number * 10 + (kept[i] - '0');
        if (number > (__int128(1) << 63)) return false;
    }
    if (negative) number = -number;
    if (number > INT64_MAX || number < INT64_MIN) return false;
    value = int64_t(number);
    return true;
}

// Field n as the text says: between the (n-1)-th and the n-th separator.
std::string ReferenceField(const std::string& text, uint8_t n, char separator) {
    const unsigned wanted = n == 0 ? 1 : n;
    unsigned field = 1;
    std::string result;
    for (const char c : text) {
        if (c == separator) {
            if (++field > wanted) break;
        } else if (field == wanted) {
            result += c;
        }
    }
    return result;
}

void CheckLine(const std::string& line) {
    for (const uint8_t n : {0, 1, 2, 3, 4, 200, 255}) {
        const std::string field = ExtractField(line, n, '|');
        FUZZ_CHECK(field == ReferenceField(line, n, '|'));
        int64_t expected = 0;
        const bool fits = ReferenceNumber(field, expected);
        try {
            const int64_t value = ParseNumber(field);
            FUZZ_CHECK(fits && value == expected);
        } catch (const EConvertError& error) {
            FUZZ_CHECK(!fits);
            FUZZ_CHECK(std::strstr(error.what(), "is not a valid integer value") != nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KeepCurrentFolder keep;
    static const std::string path = FuzzScratchFolder() + "/map.txt";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzWriteFile(path, bytes);

    TextList lines = {"left over"};
    TextListRead how = TextListRead::Missing;
    FUZZ_CHECK(LoadTextList(lines, path, how));
    // What the store must read: each piece up to its first zero byte; it
    // must say so when that leaves out anything but zero bytes.
    std::string text;
    bool leftOut = false;
    for (size_t offset = 0; offset < bytes.size(); offset += TextListStore::kPieceSize) {
        const std::string piece = bytes.substr(offset, TextListStore::kPieceSize);
        const size_t zero = piece.find('\0');
        text += piece.substr(0, zero);
        if (zero != std::string::npos && piece.find_first_not_of('\0', zero) != std::string::npos) leftOut = true;
    }
    FUZZ_CHECK(lines == SplitLines(text));
    FUZZ_CHECK(how == (leftOut ? TextListRead::StoppedAtZero : TextListRead::Whole));
    for (size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        // Lines are alike to the field routines wherever they stand: taking
        // apart the first few hundred and the last keeps long inputs quick.
        if (i < 256 || i + 1 == lines.size()) CheckLine(lines[i]);
    }
    // Written back and read again, the lines are the same.
    FUZZ_CHECK(SaveTextList(lines, path));
    TextList again;
    FUZZ_CHECK(LoadTextList(again, path));
    FUZZ_CHECK(again == lines);
    return 0;
}
