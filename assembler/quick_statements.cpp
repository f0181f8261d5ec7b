// The code pass's fast way through its commonest statements: an instruction
// or a label whose statement, with all its operands and what ends them,
// lies within 32 bytes of the source page. The operand words are found with
// byte masks over those bytes instead of byte by byte; what each word means
// and the words emitted are left to the statement reader and the encoder,
// so the language is defined in one place. Anything unusual (a quoted
// string, an empty operand, a word cut by the 32 bytes, a CR LF pair inside
// the operands, a label an equate may name) is left to the general way.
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
    const uint8_t* p = page + (pos & 0x3FFF);  // 32 bytes readable with the page's slack
    const uint32_t blank = blank_bits32(p);
    const uint32_t n = static_cast<uint32_t>(std::countr_zero(blank | 0x10000u));
    // The bytes that may be read in place: stop may be nearer than 32.
    const uint64_t valid = stop - pos >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << (stop - pos)) - 1;
    if (n == 0 || n >= 16 || !((valid >> n) & 1)) return false;
    if (p[n - 1] == ':' && p[n] != LF && n > 1) return quick_label(p, pos, n);
    // A word ended by a blank that is no line end, and no equate's name.
    if (n > 8 || !(BYTE_CLASS[p[n]] & SKIPPED) || !instructions_index_current() || !may_name_instruction(p[0], n) ||
        may_name_equate(reinterpret_cast<const char*>(p), n))
        return false;
    const int index = find_short_instruction(reinterpret_cast<const char*>(p), n);
    if (index < 0) return false;
    const InstructionClass cls = assembler.instruction_table[index].cls;
    const ClassForm& form = CLASS_FORMS[cls];
    if (form.reads_on) return false;

    // The operand words as read_operand reads them: the bytes skipped before
    // a word, and those ending one.
    const uint32_t line_ends = equal_bits32(p, CR) | equal_bits32(p, LF);
    const uint32_t close = equal_bits32(p, ')');
    const uint64_t skipped = (blank & ~line_ends) | close;
    const uint64_t delimiter = blank | close | equal_bits32(p, ',') | equal_bits32(p, '(');
    struct Word {
        uint32_t start, length;
        bool line_end;
    };
    Word words[4];
    int count = 0, last_k = 0;
    uint32_t at = n + 1;  // where the source goes on
    bool cr_presented = false;
    if (cls != CLASS_NO_OPERANDS) {
        for (int k = 0; k < 4; k++) {
            last_k = k;
            uint64_t rest = ~skipped & valid & (~uint64_t{0} << at);
            if (rest == 0) return false;
            uint32_t s = static_cast<uint32_t>(std::countr_zero(rest));
            uint8_t c = p[s];
            if (c == CR || c == LF || c == ';') {  // no operand: the line or a comment begins
                if (c == LF && p[s - 1] == CR) return false;  // an LF after a CR reads as a blank
                at = c == CR ? s + 1 : s;
                cr_presented = c == LF;
                break;
            }
            if (c == '"') return false;
            uint64_t ends = delimiter & valid & (~uint64_t{0} << s);
            if (ends == 0) return false;
            uint32_t end = static_cast<uint32_t>(std::countr_zero(ends));
            if (end == s) return false;  // an empty operand
            c = p[end];
            // An LF ending a word is a lone one: its CR ends the word and the LF stays.
            const bool line_end = (line_ends >> end) & 1;
            cr_presented = c == LF;
            at = c == LF ? end : end + 1;
            words[count++] = {s, end - s, line_end};
            if (line_end || ((form.last_operands >> k) & 1)) break;
        }
    }

    // As read_statement_word leaves the statement, then its operands taken
    // in order and the statement encoded.
    assembler.statement_pos = pos;
    std::memcpy(assembler.statement_word, p, 8);
    assembler.statement_word[n] = 0;
    assembler.source_pos = pos + at;
    assembler.cr_presented = cr_presented;
    assembler.end_of_source = false;
    start_statement(index, false);
    for (int k = 0; k < count; k++) {
        char word[WORD_MAX + 1];
        const uint8_t* w = p + words[k].start;
        std::memcpy(word, w, WORD_MAX);  // the 32 bytes lie in the page or its slack
        word[words[k].length] = 0;
        WordRead read{words[k].length, words[k].line_end, NAME_HASH_START};
        read.may_be_equate = may_name_equate(word, words[k].length);
        if (read.may_be_equate)
            for (uint32_t i = 0; i < words[k].length; i++) read.hash = name_hash_step(read.hash, w[i]);
        assembler.operand_index = static_cast<uint8_t>(k);
        assembler.operand_status = OPERAND_NONE;
        assembler.operand_value[k] = take_operand_word(k, word, read);
        assembler.operand_count++;
    }
    assembler.operand_index = static_cast<uint8_t>(last_k);
    if (count == last_k) assembler.operand_status = OPERAND_NONE;
    encode_statement();
    return true;
}
