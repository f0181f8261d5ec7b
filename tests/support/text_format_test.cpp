// Problem texts are formatted without the C library's printf, which must
// not show: every format gives what vsnprintf gives, truncated alike, and
// conversions the formatter does not make itself are handed to vsnprintf.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "text_format.h"

namespace {

struct Formatted {
    int length;
    std::string text;
};

Formatted ours(size_t size, const char* fmt, ...) {
    std::string buf(size + 1, '#');
    va_list ap;
    va_start(ap, fmt);
    int n = text_vformat(buf.data(), size, fmt, ap);
    va_end(ap);
    return {n, buf};
}

Formatted theirs(size_t size, const char* fmt, ...) {
    std::string buf(size + 1, '#');
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf.data(), size, fmt, ap);
    va_end(ap);
    return {n, buf};
}

}  // namespace

TEST(TextFormat, GivesWhatVsnprintfGives) {
    for (size_t size : {size_t{512}, size_t{12}, size_t{1}, size_t{0}}) {
        SCOPED_TRACE(size);
#define SAME(...)                                                 \
    do {                                                          \
        Formatted a = ours(size, __VA_ARGS__), b = theirs(size, __VA_ARGS__); \
        EXPECT_EQ(a.length, b.length) << #__VA_ARGS__;            \
        EXPECT_EQ(a.text, b.text) << #__VA_ARGS__;                \
    } while (0)
        SAME("plain text, no conversion");
        SAME("");
        SAME("jump target '%s' is not word-aligned: its low two bits are dropped", "0x80201002");
        SAME("'%s' is not a number: write 0x%04X for a 16-bit %s (it reads as 0x%X)", "-5", 0xFFFBu, "-5", 0xFFFFFFFBu);
        SAME("0x%08X, %u, %d, %d, %x, %c, 100%%", 0x2Au, 4294967295u, -2147483647 - 1, 17, 0xABCDu, 'q');
        SAME("%5u|%05d|%5d|%3X|%s|%s", 42u, -42, -42, 0xFFFFu, "", "long enough to be cut at twelve bytes");
        SAME("%%s stays%%%u", 7u);
        // Not made here: handed on whole.
        SAME("%-5d|%.3s|%ld|%p", 3, "abcdef", 123456789L, static_cast<void*>(nullptr));
#undef SAME
    }
}
