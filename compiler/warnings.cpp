// Warnings: text that compiles, but not to what its writer most likely
// meant. They only look at what the stages already read; the code and the
// object file stay exactly as without them.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when text holds only decimal digits (and at least one).
bool all_digits(const char* text) {
    if (*text == 0) return false;
    for (const char* p = text; *p != 0; p++)
        if (!is_digit(*p)) return false;
    return true;
}

// A decimal number of digits only that is above 4294967295.
bool above_32_bits(const char* digits) {
    while (*digits == '0' && digits[1] != 0) digits++;
    size_t n = std::strlen(digits);
    return n > 10 || (n == 10 && std::strcmp(digits, "4294967295") > 0);
}

// The characters that end an operand in an expression, or that the
// expression skips: a declared name holding one can never be read or set.
char unwritable_char(const char* name) {
    for (const char* p = name; *p != 0; p++) {
        if (static_cast<unsigned char>(*p) <= 32) return *p;
        switch (*p) {
        case '&': case '|': case '^': case ')': case ',': return *p;
        default: break;
        }
    }
    return 0;
}

}  // namespace

void check_number(uint32_t pos, const char* text) {
    uint32_t value = static_cast<uint32_t>(parse_decimal(text, 0));
    if (!all_digits(text))
        report_warning_at(pos, "number '%s' holds characters other than decimal digits; it compiles as %u", text,
                          static_cast<unsigned>(value));
    else if (above_32_bits(text))
        report_warning_at(pos, "number '%s' does not fit in 32 bits; it compiles as %u", text, static_cast<unsigned>(value));
}

void check_array_size(const char* text, int64_t count) {
    const char* p = text;
    while (*p == ' ') p++;
    if (*p == '-') return;  // a negative size is refused as storage out of range
    if (!all_digits(p))
        report_warning_at(compiler.statement_start, "array size '%s' holds characters other than decimal digits; it counts as %lld",
                          text, static_cast<long long>(count));
}

void check_declared_name(const char* name) {
    if (*name == 0) {
        report_warning_at(compiler.statement_start, "declaration without a name");
        return;
    }
    char c = unwritable_char(name);
    if (c == ',')
        report_warning_at(compiler.statement_start, "'%s' is one name holding ',', which no expression can name; declare one variable per statement", name);
    else if (c != 0)
        report_warning_at(compiler.statement_start, "declared name '%s' holds '%c', which no expression can name", name, c);
    else if (is_digit(name[0]))
        report_warning_at(compiler.statement_start, "declared name '%s' begins with a digit; an expression reads it as a number", name);
    else if (name[0] == '"')
        report_warning_at(compiler.statement_start, "declared name '%s' begins with '\"'; an expression reads it as a string", name);
}

void check_initialiser(const char* name) {
    report_warning_at(compiler.statement_start, "a declaration takes no initial value: '%s' starts at 0 and the rest up to ';' compiles nothing", name);
    compiler.rest_quiet = true;
}

void warn_statement_compiles_nothing(const char* name, uint8_t op, uint8_t consumed) {
    bool ended = op == ';' || consumed == ';';
    bool quiet = compiler.statement_quiet;
    compiler.rest_quiet = !ended;
    if (quiet || (op == ';' && *name == 0)) return;  // a lone ';' is harmless
    // Blanks kept at the end of a head ("return" and a line end) are not shown.
    char shown[NAME_BUFFER + 4];
    size_t n = name_length(name, NAME_BUFFER);
    while (n > 0 && static_cast<unsigned char>(name[n - 1]) <= 32) n--;
    std::memcpy(shown, name, n);
    shown[n] = 0;
    if (std::strcmp(shown, "return") == 0) {
        report_warning_at(compiler.statement_start, "'return' compiles nothing: a procedure returns at its closing brace");
        return;
    }
    if (op != 0) shown[n++] = static_cast<char>(op);
    if (consumed > 32) shown[n++] = static_cast<char>(consumed);
    shown[n] = 0;
    report_warning_at(compiler.statement_start, "statement '%s' compiles nothing", shown);
}

void dropped_operand(uint32_t pos, uint8_t op, const char* text) {
    char shown[3] = {static_cast<char>(op & 0x7F), 0, 0};
    if (op >= 128) shown[1] = shown[0];  // a doubled operator
    report_warning_at(pos, "'%s' compiles nothing here, so the operand '%s' behind it is dropped", shown, text);
}
