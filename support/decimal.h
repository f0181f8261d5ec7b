// Decimal text to a signed 32-bit value, for array sizes and numeric operands.
#pragma once
#include <cstdint>

// Skips up to 32 spaces from text[start], takes an optional '-', then counts
// every character (up to 32 of them) as a digit worth its code minus '0'.
// The sum is formed in extended precision; its low 32 bits are the value.
int32_t parse_decimal(const char* text, int16_t start);
