// Reading one statement: its word (a label, an instruction or neither), its
// operands, and what each operand word means for the statement's class.
#include <array>
#include <bit>
#include <cstring>

#include "source_reader.h"

namespace {

// Reads a word up to a delimiter (consumed, not stored) or 32 bytes; tells
// whether it ended the line.
template <bool (*is_delimiter)(uint8_t)>
WordRead read_word(char* word) {
    uint32_t h = NAME_HASH_START;
    int n = 0;
    bool line_end = false;
    while (n < WORD_MAX) {
        uint8_t c = next_char();
        if (is_delimiter(c)) {
            line_end = c == CR || assembler.end_of_source;
            break;
        }
        word[n++] = static_cast<char>(c);
        h = name_hash_step(h, c);
        if (assembler.end_of_source) {
            line_end = true;
            break;
        }
    }
    word[n] = 0;
    return {static_cast<size_t>(n), line_end, h};
}

// Operand words end at a blank, ",", "(" or ")".
WordRead read_operand_word(char* word) { return read_word<is_operand_delimiter>(word); }

// The value word after an XPROC or XVAR name, from the same line only.
bool read_value_word(char* word) {
    if (assembler.line_ended) return false;
    for (;;) {
        if (at_source_end()) return false;
        uint8_t c = next_char();
        if (c == CR) {
            assembler.line_ended = true;
            return false;
        }
        if (c == ';') {
            step_back();
            assembler.line_ended = true;
            return false;
        }
        if (is_blank(c)) {
            if (assembler.end_of_source) return false;
            continue;
        }
        step_back();
        break;
    }
    assembler.line_ended = read_operand_word(word).line_end;
    return true;
}

}  // namespace


void read_statement_word() {
    char* word = assembler.statement_word;
    uint32_t statement_start = assembler.source_pos;
    assembler.statement_pos = statement_start;
    WordRead w = read_word<is_blank>(word);
    bool line_end = w.line_end;
    substitute_equates_hashed(word, &w.length, w.hash);

    size_t len = w.length;
    if (len > 0 && word[len - 1] == ':') {
        char name[WORD_MAX + 1];
        std::memcpy(name, word, len - 1);
        name[len - 1] = 0;
        define_label(name);
        return;
    }

    int index = find_instruction(word);
    if (index < 0) {
        report_syntax_error(statement_start);
        return;
    }

    start_statement(index, line_end);
    if (assembler.entry->cls != CLASS_NO_OPERANDS && !line_end) {
        for (int k = 0; k < 4; k++) {
            uint32_t v = read_operand(k);
            if (assembler.operand_status == OPERAND_NONE) break;
            assembler.operand_value[k] = v;
            assembler.operand_count++;
            if (assembler.operand_status == OPERAND_LAST) break;
        }
    }
    encode_statement();
}

uint32_t read_operand(int k) {
    assembler.operand_status = OPERAND_NONE;
    // Blanks and ")" before the operand.
    for (;;) {
        if (at_source_end()) return 0;
        uint8_t c = next_char();
        if (c == CR) return 0;  // the LF is left to the code pass
        if (c == ';') {
            step_back();
            return 0;
        }
        if (is_blank(c) || c == ')') {
            if (assembler.end_of_source) return 0;
            continue;
        }
        step_back();
        break;
    }
    assembler.operand_text[k][0] = 0;

    // Quoted string: up to 256 bytes, line ends included, no escapes.
    {
        bool quote = next_char() == '"';
        if (!quote) step_back();
        if (quote) {
            int n = 0;
            while (n < STRING_MAX) {
                if (assembler.end_of_source || at_source_end()) break;
                uint8_t c = next_char();
                if (c == '"') break;
                assembler.operand_text[k][n++] = static_cast<char>(c);
            }
            assembler.operand_text[k][n] = 0;
            assembler.operand_is_string[k] = true;
            assembler.operand_status = OPERAND_LAST;
            return 1;
        }
    }

    char word[WORD_MAX + 1];
    WordRead w = read_operand_word(word);
    return take_operand_word(k, word, w);
}

// take_operand_word for the operands that are names, or MOVE's.
uint32_t take_named_operand(int k, char* word, WordRead& w, bool replaced) {
    OperandStatus by_line = assembler.line_ended ? OPERAND_LAST : OPERAND_MORE;
    const InstructionClass cls = assembler.entry->cls;

    switch (CLASS_FORMS[cls].operands[k]) {
    case ROLE_NAME:
        if (cls == CLASS_XPROC || cls == CLASS_XVAR) {
            char value_word[WORD_MAX + 1];
            if (word[0] == 0) {
                asm_error("Missing name", assembler.statement_word);
            } else if (!read_value_word(value_word)) {
                asm_error("Missing value", word);
            } else {
                warn_if_not_number(value_word, 32);
                uint32_t value = parse_number(value_word);
                if (cls == CLASS_XPROC)
                    add_proc(word, value);
                else
                    add_var(word, value);
            }
        } else if (word[0] == 0) {
            asm_error("Missing name", assembler.statement_word);
        } else if (cls == CLASS_PROC) {
            add_proc(word, next_word_pos());
        } else {
            add_call(word);
        }
        assembler.operand_status = OPERAND_LAST;
        return 1;
    case ROLE_MOVE_OPERAND:
        if (starts_register(word)) {
            assembler.move_register_pos = static_cast<uint16_t>(k);
            assembler.move_registers++;
            assembler.operand_status = by_line;
            std::memcpy(assembler.operand_word[k], word, WORD_MAX + 1);  // word is a whole buffer
            assembler.operand_is_number[k] = replaced;
            NumberRead number = read_number(word, w.length);
            assembler.operand_is_plain[k] = number.plain;
            return number.value;
        }
        if (word[0] == 0) {  // an empty operand names nothing
            assembler.operand_status = by_line;
            return 0;
        }
        if (assembler.move_names++ == 0)
            add_seek(word);
        else
            asm_error("Two variable names", word);
        assembler.operand_status = by_line;
        return 1;
    case ROLE_LABEL:
        add_goto(word);
        assembler.operand_status = OPERAND_LAST;
        return 1;
    default:
        return 0;  // not a name
    }
}
