// Line numbers in decimal for the console lines of problems, which mostly
// count up by one from the last: the digits of the last number are kept and
// counted on.
#pragma once
#include <bit>
#include <cstdint>

// Writes value in decimal at out (room for 10 bytes) and returns the end, as
// std::to_chars does; a number equal to or one more than the last one given
// to the same cache takes its digits from that one's, as line numbers of
// problems in source order mostly are. The digits are kept as two words, so
// that they are copied out whole.
struct DecimalCache {
    uint64_t low;    // digits 0 to 7
    uint16_t high;   // digits 8 and 9
    uint8_t length;  // 0: nothing cached yet
    uint32_t value;
};
void decimal_step(DecimalCache& cache, uint32_t value);
inline char* decimal_put(DecimalCache& cache, char* out, uint32_t value) {
    uint64_t low = cache.low;
    unsigned length = cache.length, last = 8u * (length - 1u);
    if (value == cache.value + 1 && value != 0 && length - 1u < 8u && ((low >> last) & 0xFF) != '9') {
        low += uint64_t{1} << last;
        cache.low = low;
        cache.value = value;
    } else if (value == cache.value + 1 && value != 0 && length - 1u < 8u &&
               (low & (~uint64_t{0} >> (64 - 8 * length))) != (0x3939393939393939ull >> (64 - 8 * length))) {
        // One more after a 9: the trailing 9s (k of them, the zero bytes of
        // low ^ "99999999" from the last digit down) become 0s and the digit
        // before them counts up; a number of 9s only is left to
        // decimal_step, which puts a 1 in front.
        constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t x = low ^ 0x3939393939393939ull;
        uint64_t nines = ~(((x & LOW7) + LOW7) | x) & ~LOW7;
        unsigned k = static_cast<unsigned>(std::countl_one((nines << (64 - 8 * length)) | LOW7)) / 8;
        low = low - ((0x0909090909090909ull >> (64 - 8 * k)) << (8 * (length - k))) +
              (uint64_t{1} << (8 * (length - 1 - k)));
        cache.low = low;
        cache.value = value;
    } else if (cache.length == 0 || value != cache.value) {
        decimal_step(cache, value);
        low = cache.low;
    }
    __builtin_memcpy(out, &low, 8);
    __builtin_memcpy(out + 8, &cache.high, 2);
    return out + cache.length;
}
