#include <gtest/gtest.h>

#include <string>

#include "decimal.h"

namespace {

TEST(ParseDecimal, Table) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"-", 0},
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"-7", -7},
        {" -7", -7},
        {"- 7", 153},  // the space counts as the digit -16
        {"12;", 131},  // ';' counts as 11
        {"4294967295", -1},
        {"2147483648", -2147483647 - 1},
        {"4294967296", 0},
        {"-2147483648", -2147483647 - 1},
        {"9999999999999999999", static_cast<int32_t>(9999999999999999999ull & 0xFFFFFFFFu)},
    };
    for (auto c : cases) EXPECT_EQ(parse_decimal(c.text, 0), c.value) << '"' << c.text << '"';
}

TEST(ParseDecimal, StartIndexAndSpaceLimit) {
    EXPECT_EQ(parse_decimal("xx15", 2), 15);
    std::string spaces32(32, ' ');
    EXPECT_EQ(parse_decimal((spaces32 + "5").c_str(), 0), 5);
    // A 33rd space is a digit worth -16: -16 * 10 + 5.
    EXPECT_EQ(parse_decimal((spaces32 + " 5").c_str(), 0), -155);
}

TEST(ParseDecimal, LongTextsAreCutAndStayDefined) {
    // Only 32 characters behind the sign count.
    std::string d32(32, '1');
    EXPECT_EQ(parse_decimal(d32.c_str(), 0), parse_decimal((d32 + "999").c_str(), 0));
    // 20 digits: 10^19 is exact in extended precision, so the low 32 bits of
    // 10000000000000000000 come out exactly.
    EXPECT_EQ(parse_decimal("10000000000000000000", 0),
              static_cast<int32_t>(10000000000000000000ull & 0xFFFFFFFFu));
}

}  // namespace
