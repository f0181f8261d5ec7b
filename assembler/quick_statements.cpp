// The code pass's fast way through its commonest statements: a label, or an
// instruction whose words, and what ends each of them, all lie in the source
// page before its stop. The words are read where they lie rather than byte by
// byte through next_char; what each operand means and the words emitted are
// still left to the statement reader (take_operand_word) and the encoder, so
// the language is defined in one place. Anything unusual (a quoted string, a
// word of 32 bytes, a CR LF pair among the operands, a page's end, the
// source's last byte, a word an equate may name) is left to the general way,
// and fuzz_asm_paths holds the two to the same output.
#include <bit>
#include <cstring>

#include "source_reader.h"

namespace {

// A label of 2 to 15 bytes at p, ended by a blank that is no LF, as
// read_statement_word takes it, unless an equate may be named by it.
bool quick_label(const uint8_t* p, uint32_t pos, uint32_t n) {
    if (may_name_equate(reinterpret_cast<const char*>(p), n)) return false;
    assembler.statement_pos = pos;
    std::memcpy(assembler.statement_word, p, 16);
    assembler.statement_word[n] = 0;
    assembler.source_pos = pos + n + 1;
    assembler.cr_presented = false;
    assembler.end_of_source = false;
    char name[16];
    std::memcpy(name, p, 16);
    name[n - 1] = 0;
    define_label(name);
    return true;
}

}  // namespace

bool quick_statement(const uint8_t* page, uint32_t pos, uint32_t stop) {
    const uint8_t* p = page + (pos & 0x3FFF);  // 16 bytes readable with the page's slack
    const uint32_t n = static_cast<uint32_t>(std::countr_zero(blank_bits(p) | 0x10000u));
    if (n == 0 || n >= 16 || pos + n >= stop) return false;
    if (p[n - 1] == ':' && p[n] != LF && n > 1) return quick_label(p, pos, n);
    // A word that no equate can name, ended by a blank; a line end (CR, or a
    // lone LF read as CR) leaves the statement without operands.
    const bool ends_line = p[n] == CR || p[n] == LF;
    if (n > 8 || !(ends_line || (BYTE_CLASS[p[n]] & SKIPPED)) || !instructions_index_current() ||
        !may_name_instruction(p[0], n) ||
        may_name_equate(reinterpret_cast<const char*>(p), n))
        return false;
    const int index = find_short_instruction(reinterpret_cast<const char*>(p), n);
    if (index < 0) return false;
    const InstructionClass cls = assembler.instruction_table[index].cls;
    const ClassForm& form = CLASS_FORMS[cls];
    if (form.reads_on) return false;

    // The operand words as read_operand reads them, each with its hash; the
    // statement is taken only when all of them, and what ends them, lie in
    // place before stop, with no quoted string and no word of 32 bytes.
    struct Word {
        char text[WORD_MAX + 1];
        WordRead read;
    };
    Word words[4];
    int count = 0;
    uint32_t at = pos + n + 1;  // where the source goes on
    bool cr_presented = false;
    if (ends_line && p[n] == LF) {  // its CR ends the word and the LF stays
        at = pos + n;
        cr_presented = true;
    } else if (!ends_line && cls != CLASS_NO_OPERANDS) {
        for (int k = 0; k < 4; k++) {
            uint8_t c;
            for (;; at++) {  // blanks and ")" before the word
                if (at >= stop) return false;
                c = page[at & 0x3FFF];
                if (!(BYTE_CLASS[c] & SKIPPED)) break;
            }
            if (c == CR || c == LF || c == ';') {  // no operand: the line or a comment begins
                // An LF after a CR reads as a blank: left to the general way.
                if (c == LF && lone_lf(page, at) != 1) return false;
                if (c == CR) at++;
                cr_presented = c == LF;
                break;
            }
            if (c == '"') return false;
            // The 32 bytes from the word's start are copied whole (the
            // page's slack may be read) and the word ends at its first
            // delimiter among them.
            Word& w = words[count];
            const uint8_t* q = page + (at & 0x3FFF);
            std::memcpy(w.text, q, WORD_MAX);
            const uint32_t limit = stop - at > WORD_MAX ? WORD_MAX : stop - at;
            uint32_t length = 0;
            while (length < limit && !(BYTE_CLASS[q[length]] & DELIMITER)) length++;
            if (length == limit) return false;  // stop comes first, or a word of 32 bytes
            w.text[length] = 0;
            c = q[length];
            at += length;
            // An LF ending a word is a lone one: its CR ends the word and the LF stays.
            cr_presented = c == LF;
            if (c != LF) at++;
            w.read = {length, c == CR || c == LF, NAME_HASH_START};
            // Only a word that may name an equate is looked up, and so hashed.
            w.read.may_be_equate = length != 0 && may_name_equate(w.text, length);
            if (w.read.may_be_equate)
                for (size_t i = 0; i < length; i++) w.read.hash = name_hash_step(w.read.hash, static_cast<uint8_t>(w.text[i]));
            count++;
            if (w.read.line_end || ((form.last_operands >> k) & 1)) break;
        }
    }

    // As read_statement_word leaves the statement, then its operands taken
    // in order and the statement encoded.
    assembler.statement_pos = pos;
    std::memcpy(assembler.statement_word, p, 8);
    assembler.statement_word[n] = 0;
    assembler.source_pos = at;
    assembler.cr_presented = cr_presented;
    assembler.end_of_source = false;
    start_statement(index, ends_line);
    // The operand warnings are passed over when every operand is a plain
    // number that fits its field (a register's test, the strictest, stands
    // for CACHE's first operand); MOVE and its names are checked in full.
    bool operands_fit = cls != CLASS_MOVE;
    for (int k = 0; k < count; k++) {
        uint32_t value = take_operand_word(k, words[k].text, words[k].read);
        assembler.operand_value[k] = value;
        assembler.operand_count++;
        const Role role = form.operands[k];
        if (role != ROLE_NONE && role != ROLE_LABEL && role != ROLE_NAME && assembler.operand_is_number[k] &&
            (!assembler.operand_is_plain[k] || field_problem(role, value, words[k].text[0]) != FIELD_FITS))
            operands_fit = false;
    }
    encode_statement(operands_fit);
    return true;
}
