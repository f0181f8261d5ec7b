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
    uint32_t v = 0;
    for (int k = 0; k < n; k++) {
        int d = static_cast<unsigned char>(p[k]) - 48;
        long double sum = d * std::pow(10.0L, static_cast<long double>(n - k - 1)) + static_cast<long double>(static_cast<int32_t>(v));
        v = low_32_bits(sum);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(sign) * v);
}
