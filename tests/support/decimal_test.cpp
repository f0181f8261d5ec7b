#include <gtest/gtest.h>

#include <cmath>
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

// The value is defined by sums formed in extended precision; texts of every
// length up to 32, of digits and of other characters, give exactly that.
TEST(ParseDecimal, EveryLengthMatchesExtendedPrecisionSums) {
    auto reference = [](const std::string& t) {
        uint32_t v = 0;
        for (size_t k = 0; k < t.size(); k++) {
            int d = static_cast<unsigned char>(t[k]) - 48;
            long double sum = d * std::pow(10.0L, static_cast<long double>(t.size() - k - 1)) +
                              static_cast<long double>(static_cast<int32_t>(v));
            long double r = std::fmod(std::trunc(sum), 4294967296.0L);
            if (r < 0) r += 4294967296.0L;
            v = static_cast<uint32_t>(r);
        }
        return static_cast<int32_t>(v);
    };
    const char* fills[] = {"9", "1", "0", "\xff", "/", "7;", "5\x01"};
    for (const char* fill : fills)
        for (size_t len = 1; len <= 32; len++) {
            std::string t;
            while (t.size() < len) t += fill;
            t.resize(len);
            EXPECT_EQ(parse_decimal(t.c_str(), 0), reference(t)) << len << " of '" << fill << "'";
        }
}

}  // namespace
