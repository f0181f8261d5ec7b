// Operand warnings: a word that is not a number in this assembler's syntax
// (a minus sign, a register name, a stray letter), or a value too wide for
// its field, still encodes as before, but silently into another instruction.
// Each such operand gets one warning; the bytes and the exit status stay.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "asm_state.h"
#include "text_format.h"

namespace {

// What operand k of the statement encodes into, as the warnings see it: a
// label or a name encodes into nothing.
inline Role checked_role(const InstructionEntry& e, int k) {
    if (e.cls == CLASS_LOAD_STORE && e.value == 47 && k == 0) return ROLE_CACHE_OP;  // CACHE
    Role role = CLASS_FORMS[e.cls].operands[k];
    if (role == ROLE_MOVE_OPERAND) return assembler.operand_is_number[k] ? ROLE_REGISTER : ROLE_NONE;
    if (role == ROLE_LABEL || role == ROLE_NAME) return ROLE_NONE;
    return role;
}

void warn(const char* problem, const char* text, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void warn(const char* problem, const char* text, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char explanation[512];
    int n = text_vformat(explanation, sizeof explanation, fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;
    asm_warning_n(problem, text, explanation, std::min(static_cast<size_t>(n), sizeof explanation - 1));
}

void check_range(Role role, const char* word, uint32_t value) {
    switch (field_problem(role, value, word[0])) {
    case FIELD_FITS: break;
    case REGISTER_ABOVE_31:
        if (word[0] == '$')
            warn("Register above 31", word,
                 "register operand '%s' is hexadecimal %u, above 31: registers are plain decimal numbers", word,
                 value);
        else
            warn("Register above 31", word,
                 "register operand '%s' is above 31: it runs into the neighbouring fields of the instruction", word);
        break;
    case HEXADECIMAL_REGISTER:
        warn("Hexadecimal register", word,
             "register operand '%s' is hexadecimal: it names register %u; registers are plain decimal numbers", word,
             value);
        break;
    case IMMEDIATE_ABOVE_FFFF:
        warn("Immediate above 0xFFFF", word,
             "immediate '%s' is above 0xFFFF: it runs into the register fields of the instruction", word);
        break;
    case SHIFT_ABOVE_31:
        warn("Shift amount above 31", word,
             "shift amount '%s' is above 31: it runs into the register fields (the ...32 forms shift by 32 more)",
             word);
        break;
    case CACHE_OPERATION_ABOVE_31:
        warn("Cache operation above 31", word, "cache operation '%s' is above 31: it runs into the base register field",
             word);
        break;
    case TARGET_NOT_ALIGNED:
        warn("Jump target not word-aligned", word,
             "jump target '%s' is not word-aligned: its low two bits are dropped", word);
        break;
    }
}

}  // namespace

void check_number_operand(Role role, const char* word, uint32_t value, bool plain) {
    int width = role == ROLE_IMMEDIATE ? 16 : role == ROLE_TARGET ? 32 : 0;
    if (plain || !warn_if_not_number(word, width)) check_range(role, word, value);
}

bool warn_if_not_number(const char* word, int width) {
    uint32_t value;
    if (plain_number(word, &value)) return false;
    value = parse_number(word);
    switch (number_form(word)) {
    case NUMBER_OK: return false;
    case NUMBER_NEGATIVE: {
        // The two's complement the writer most likely meant, for a field of
        // 16 or 32 bits.
        uint32_t magnitude = parse_number(word + 1);
        bool plain = number_form(word + 1) == NUMBER_OK && magnitude >= 1;
        if (plain && width == 16 && magnitude <= 0x8000)
            warn("Not a number", word,
                 "'%s' is not a number: there are no negative numbers; write 0x%04X for a 16-bit %s (it reads as 0x%X)",
                 word, 0x10000 - magnitude, word, value);
        else if (plain && width == 32 && magnitude <= 0x80000000u)
            warn("Not a number", word,
                 "'%s' is not a number: there are no negative numbers; write 0x%08X for a 32-bit %s (it reads as 0x%X)",
                 word, 0u - magnitude, word, value);
        else
            warn("Not a number", word,
                 "'%s' is not a number: there are no negative numbers; write the two's complement in hexadecimal "
                 "(it reads as 0x%X)",
                 word, value);
        return true;
    }
    case NUMBER_REGISTER_NAME:
        warn("Not a number", word,
             "'%s' is not a number: registers have no names, write %d ('$' means hexadecimal; it reads as 0x%X)", word,
             register_number(word + 1), value);
        return true;
    case NUMBER_BAD_DECIMAL:
        warn("Not a number", word,
             "'%s' is not a number: a decimal number holds only the digits 0 to 9 (no equate of that name?); "
             "it reads as 0x%X",
             word, value);
        return true;
    case NUMBER_BAD_HEX:
        warn("Not a number", word,
             "'%s' is not a number: a hexadecimal number holds only 0 to 9 and A to F; it reads as 0x%X", word, value);
        return true;
    case NUMBER_NO_DIGITS:
        warn("Not a number", word, "'%s' is not a number: it has no digits; it reads as 0x%X", word, value);
        return true;
    case NUMBER_TOO_BIG:
        warn("Number too big", word, "'%s' does not fit in 32 bits; it reads as 0x%X", word, value);
        return true;
    }
    return false;
}

void check_operands() {
    const InstructionEntry& e = *assembler.entry;
    for (int k = 0; k < assembler.operand_count; k++) {
        Role role = checked_role(e, k);
        if (role == ROLE_NONE) continue;
        if (assembler.operand_is_string[k]) {
            warn("Quoted string as number", assembler.operand_text[k],
                 "a quoted string stands where a number is read; it reads as 1");
            continue;
        }
        if (!assembler.operand_is_number[k]) continue;  // empty: 0 as documented
        // Most operands are plain numbers that fit their fields.
        if (assembler.operand_is_plain[k] &&
            field_problem(role, assembler.operand_value[k], assembler.operand_word[k][0]) == FIELD_FITS)
            continue;
        check_number_operand(role, assembler.operand_word[k], assembler.operand_value[k], assembler.operand_is_plain[k]);
    }
    // .BYTE and .STRING emit the text of quoted strings only: a word (an
    // equate name, say) gives nothing, or .STRING's lone 0 byte.
    if (e.cls == CLASS_DIRECTIVE && (e.value == 0 || e.value == 5)) {
        for (int k = 0; k < assembler.operand_count; k++)
            if (!assembler.operand_is_string[k] && assembler.operand_word[k][0] != 0)
                warn("Not a quoted string", assembler.operand_word[k],
                     "'%s' is not a quoted string: %s emits %s for it (equates are not replaced by strings)",
                     assembler.operand_word[k], e.name, e.value == 5 ? "only its 0 byte" : "nothing");
    }
    // MOVEA always takes its first operand as the register: a name there
    // is read as 1, so the register operand written later is not used.
    if (e.cls == CLASS_MOVE && e.value == 1 && assembler.operand_word[0][0] == 0 && assembler.move_names == 1 && assembler.move_registers > 0)
        warn("MOVEA register not used", assembler.operand_word[assembler.move_register_pos],
             "MOVEA takes the register first: this one loads register 1 and the register operand '%s' is not used "
             "(write MOVEA %s,name)",
             assembler.operand_word[assembler.move_register_pos], assembler.operand_word[assembler.move_register_pos]);
}
