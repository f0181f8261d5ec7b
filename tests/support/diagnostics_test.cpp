// Line numbers of problem lines are written from the last one's digits when
// they count up by one: every step, carry and jump still gives the digits
// std::to_chars gives.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "decimal_format.h"
#include "diagnostics.h"

TEST(DecimalCache, GivesTheDigitsOfEveryNumberInAnyOrder) {
    const uint32_t values[] = {1,        2,        9,         10,        11,        19,         20,         99,
                               100,      101,      5,         5,         6,         99999999,   100000000,  100000001,
                               999999999, 1000000000, 4294967294u, 4294967295u, 0, 1, 0, 0, 7};
    DecimalCache cache{};
    for (uint32_t v : values) {
        char out[16];
        char* end = decimal_put(cache, out, v);
        EXPECT_EQ(std::string(out, end), std::to_string(v));
    }
    // Counting up through every digit count's carries.
    DecimalCache counting{};
    for (uint32_t v = 0; v <= 100000; v++) {
        char out[16];
        char* end = decimal_put(counting, out, v);
        ASSERT_EQ(std::string(out, end), std::to_string(v));
    }
    // Carries in numbers of 6 to 8 digits (one digit or several, or all of
    // them, which gains a digit), and past 8 digits.
    for (uint32_t from : {129998u, 1099998u, 9999998u, 19999998u, 39989998u, 99999998u, 999999998u}) {
        DecimalCache run{};
        for (uint32_t v = from; v < from + 4; v++) {
            char out[16];
            char* end = decimal_put(run, out, v);
            ASSERT_EQ(std::string(out, end), std::to_string(v));
        }
    }
}
