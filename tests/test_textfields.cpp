/*
 * Checks with tables of cases how one field is cut out of a line such as river|120|40 and how a
 * number is read out of loose text.
 */
#include "lib/textfields.h"

#include <gtest/gtest.h>

struct FieldCase {
    std::string Text;
    uint8_t N;
    std::string Expected;
};

TEST(ExtractField, TakesTheNthFieldBetweenSeparators) {
    // Fields count from 1. A field past the last one comes back empty, just like one that is empty
    // in the text, so the caller cannot tell them apart.
    const std::vector<FieldCase> cases = {
        {"river|120|40", 1, "river"}, {"river|120|40", 2, "120"}, {"river|120|40", 3, "40"},
        {"river|120|40", 4, ""},      {"river", 2, ""},           {"a||b", 2, ""},
        {"a||b", 3, "b"},             {"abc", 2, ""},             {"abc", 0, "abc"},
        {"river|5|7|9", 3, "7"},      {"|x", 1, ""},              {"|x", 2, "x"},
        {"", 1, ""},                  {"a|", 2, ""},              {"a|b|", 3, ""},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(ExtractField(c.Text, c.N, '|'), c.Expected) << c.Text << " field " << int(c.N);
}

TEST(ExtractField, ComparesTheSeparatorByteForByte) {
    const std::string text = "\xC0\xE0|\xC1";  // Аа|Б
    // E0 is the small letter of C0 in 1251; a comparison that ignored case would give an empty
    // field here.
    EXPECT_EQ(ExtractField(text, 1, '\xE0'), "\xC0");
    EXPECT_EQ(ExtractField(text, 2, '|'), "\xC1");
}

struct NumberCase {
    std::string Text;
    int64_t Expected;
};

// Other characters are dropped, and a minus counts only ahead of the first digit: 12.7 gives 127,
// 1-2 gives 12, --5 gives -5. 4294967396 is 2^32 + 100, which a 32-bit result would cut to 100.
TEST(ParseNumber, KeepsDigitsAndALeadingMinus) {
    const std::vector<NumberCase> cases = {
        {"120", 120},   {"12a0", 120}, {"-4-0", -40}, {"12.7", 127},     {"1-2", 12},  {"--5", -5},
        {"1 000", 1000}, {"+7", 7},     {"", 0},       {"-", 0},          {"x", 0},     {"007", 7},
        {"-0", 0},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"4294967396", 4294967396LL},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(ParseNumber(c.Text), c.Expected) << c.Text;
}

// The message quotes the digits as kept, without the x and y around them.
TEST(ParseNumber, NumbersBeyond64BitsRaiseTheConversionErrorNamingTheText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        {"-9223372036854775809", "'-9223372036854775809' is not a valid integer value"},
        {"x99999999999999999999y", "'99999999999999999999' is not a valid integer value"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseNumber(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}
