#include "decimal.h"

#include <cmath>

namespace {

// Low 32 bits of the integer part of x, taken modulo 2^32 exactly. For any
// value that fits a 64-bit integer this equals truncating to 64 bits and
// keeping the low half; beyond that range it stays well defined.
uint32_t low_32_bits(long double x) {
    long double t = std::trunc(x);
    long double r = std::fmod(t, 4294967296.0L);  // exact, sign of t
    if (r < 0) r += 4294967296.0L;
    return static_cast<uint32_t>(r);
}

}  // namespace

int32_t parse_decimal(const char* text, int16_t start) {
    const char* p = text + start;
    for (int skipped = 0; skipped < 32 && *p == ' '; skipped++) p++;
    int32_t sign = 1;
    if (*p == '-') {
        sign = -1;
        p++;
    }
    int n = 0;
    while (n < 32 && p[n] != 0) n++;
    // Below 10^17 every term, at most 207 * 10^16 (the character 255), and
    // every sum is an integer below 2^63: extended precision holds them
    // exactly, so 64-bit integers give the same low 32 bits without powl.
    static const int64_t POW10[17] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                      1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000,
                                      100000000000000, 1000000000000000, 10000000000000000};
    uint32_t v = 0;
    for (int k = 0; k < n; k++) {
        int d = static_cast<unsigned char>(p[k]) - 48;
        int m = n - k - 1;
        if (m < 17) {
            int64_t sum = d * POW10[m] + static_cast<int32_t>(v);
            v = static_cast<uint32_t>(static_cast<uint64_t>(sum));
            continue;
        }
        long double sum = d * std::pow(10.0L, static_cast<long double>(m)) + static_cast<long double>(static_cast<int32_t>(v));
        v = low_32_bits(sum);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(sign) * v);
}
