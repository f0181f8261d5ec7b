// Numbers: the one reader of a number word, and the forms the operand
// warnings tell apart.
#include <array>
#include <cstring>

#include "asm_state.h"

namespace {

bool is_hex_digit(char c) { return HEX_VALUE[static_cast<uint8_t>(c)] < 16; }

// The digit rules: any byte yields a digit value, so every word has a value.
uint32_t digits_value(const char* digits, size_t n, uint32_t base) {
    uint32_t value = 0, weight = 1;
    for (size_t i = n; i-- > 0;) {
        uint8_t c = static_cast<uint8_t>(digits[i]);
        uint32_t d;
        if (base == 16) {
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c < 'a')
                d = static_cast<uint32_t>(c) - 55;
            else
                d = static_cast<uint32_t>(c) - 87;
        } else {
            d = static_cast<uint32_t>(c) - 48;
        }
        value += d * weight;
        weight *= base;
    }
    return value;
}

// The digits of a hexadecimal word of len bytes, or null for a decimal one.
const char* hex_digits(const char* word, size_t len, size_t* n) {
    if (len >= 1 && word[0] == '$') {
        *n = len - 1;
        return word + 1;
    }
    if (len >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        *n = len - 2;
        return word + 2;
    }
    if (len >= 1 && (word[len - 1] == 'h' || word[len - 1] == 'H')) {
        *n = len - 1;
        return word;
    }
    *n = len;
    return nullptr;
}

}  // namespace

NumberRead read_number_by_digit_rules(const char* word, size_t len) {
    size_t n;
    const char* digits = hex_digits(word, len, &n);
    if (digits) return {digits_value(digits, n, 16), false};
    return {digits_value(word, len, 10), false};
}

int register_number(const char* name) {
    static const char* const NAMES[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3",
                                          "t0",   "t1", "t2", "t3", "t4", "t5", "t6", "t7",
                                          "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7",
                                          "t8",   "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
    for (int r = 0; r < 32; r++)
        if (std::strcmp(name, NAMES[r]) == 0) return r;
    if (std::strcmp(name, "s8") == 0) return 30;
    return -1;
}

NumberForm number_form(const char* word) {
    if (word[0] == '-') return NUMBER_NEGATIVE;
    if (word[0] == '$' && register_number(word + 1) >= 0) {
        // "$a0" to "$a3" and "$fp"'s like are hexadecimal digits as well;
        // only a word that is no hexadecimal number counts as a name here.
        bool hex = word[1] != 0;
        for (const char* p = word + 1; *p; p++) hex = hex && is_hex_digit(*p);
        if (!hex) return NUMBER_REGISTER_NAME;
    }
    size_t n;
    const char* digits = hex_digits(word, std::strlen(word), &n);
    uint64_t value = 0;
    if (digits != nullptr) {
        if (n == 0) return NUMBER_NO_DIGITS;
        for (size_t i = 0; i < n; i++) {
            if (!is_hex_digit(digits[i])) return NUMBER_BAD_HEX;
            value = value * 16 + HEX_VALUE[static_cast<uint8_t>(digits[i])];
            if (value > 0xFFFFFFFFu) return NUMBER_TOO_BIG;
        }
        return NUMBER_OK;
    }
    for (size_t i = 0; i < n; i++) {
        if (word[i] < '0' || word[i] > '9') return NUMBER_BAD_DECIMAL;
        value = value * 10 + static_cast<uint64_t>(word[i] - '0');
        if (value > 0xFFFFFFFFu) return NUMBER_TOO_BIG;
    }
    return NUMBER_OK;
}
