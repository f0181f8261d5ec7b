#include "decimal_format.h"

#include <charconv>
#include <cstring>

void decimal_step(DecimalCache& cache, uint32_t value) {
    char digits[10] = {};
    if (cache.length != 0 && value == cache.value + 1 && value != 0) {
        // One more: the trailing 9s become 0s, the digit before them counts
        // up, or a 1 goes in front.
        std::memcpy(digits, &cache.low, 8);
        std::memcpy(digits + 8, &cache.high, 2);
        int i = cache.length - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            digits[i]++;
        } else {
            std::memmove(digits + 1, digits, cache.length);
            digits[0] = '1';
            cache.length++;
        }
    } else {
        cache.length = static_cast<uint8_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    std::memcpy(&cache.low, digits, 8);
    std::memcpy(&cache.high, digits + 8, 2);
    cache.value = value;
}
