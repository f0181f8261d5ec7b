// Reading the source store: next_char, the one reader of the general path,
// and what the fast paths need to read a page's bytes in place. They read
// the bytes exactly as next_char would hand them out, a lone LF as CR then
// LF, and leave the last byte of the source to next_char so that the end is
// noted in one place.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "asm_state.h"

// Takes the source page holding pos for reading at assembler.source_page_bytes.
void take_source_page(uint32_t pos);
inline bool source_page_held(uint32_t pos) {
    return assembler.source_page_bytes && assembler.source_page_number == (pos >> 14);
}
// The next source byte (a lone LF reads as CR, then LF); past the end, CR.
uint8_t next_char();

inline bool at_source_end() { return assembler.source_pos >= assembler.source_size; }
void step_back();
void set_source_pos(uint32_t pos);

// The page holding pos, when its bytes from pos on may be read in place: the
// fast paths are on, pos lies in the page taken last, and no lone LF's CR is
// being handed out. *stop is where reading in place must end: the page's end
// or the source's last byte. Null otherwise.
inline const uint8_t* page_in_place(uint32_t pos, uint32_t* stop) {
    // One comparison tells both that pos lies in the page and that it comes
    // before the stop (a pos before the page wraps around to a large value).
    if (assembler.general_only || assembler.cr_presented ||
        pos - assembler.source_page_start >= assembler.source_page_run)
        return nullptr;
    *stop = assembler.source_page_start + assembler.source_page_run;
    return assembler.source_page_bytes;
}

// Whether the LF at pos of the page is a lone one, which reads as CR first;
// -1 when the byte before it lies in another page.
inline int lone_lf(const uint8_t* page, uint32_t pos) {
    if ((pos & 0x3FFF) == 0) return -1;
    return lone_line_feed(SOURCE_LF, false, page[(pos - 1) & 0x3FFF]);
}

// Leaves the source at a lone LF whose CR was handed out, as next_char does.
inline void present_cr_at(uint32_t pos) {
    assembler.source_pos = pos;
    assembler.cr_presented = true;
    assembler.end_of_source = false;
}

// Bit i set where byte i of the 16 at p is at most limit. Every page is
// followed by readable slack (page_store.h), so a scan may look past a
// page's last byte.
inline uint32_t bytes_at_most(const uint8_t* p, uint8_t limit) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(limit))), v)));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; i++) bits |= static_cast<uint32_t>(p[i] <= limit) << i;
    return bits;
#endif
}

// The blanks (0x20 or below) of the 16 bytes at p.
inline uint32_t blank_bits(const uint8_t* p) { return bytes_at_most(p, 0x20); }

// The blanks of the 32 bytes at p.
inline uint32_t blank_bits32(const uint8_t* p) { return blank_bits(p) | blank_bits(p + 16) << 16; }

// Bit i set where byte i of the 16 at p equals c.
inline uint32_t equal_bits(const uint8_t* p, uint8_t c) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)))));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; i++) bits |= static_cast<uint32_t>(p[i] == c) << i;
    return bits;
#endif
}

inline uint32_t lf_bits(const uint8_t* p) { return equal_bits(p, LF); }

// Byte classes of the operand reader.
constexpr uint8_t SKIPPED = 1;    // a blank other than CR and LF, or ")": skipped before an operand
constexpr uint8_t DELIMITER = 2;  // ends an operand word: a blank, ",", "(" or ")"
constexpr uint8_t DIGIT = 4;      // "0" to "9"
constexpr std::array<uint8_t, 256> BYTE_CLASS = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c <= 0x20; c++) t[c] = SKIPPED | DELIMITER;
    t[CR] = t[LF] = DELIMITER;
    t[','] = t['('] = DELIMITER;
    t[')'] = SKIPPED | DELIMITER;
    for (int c = '0'; c <= '9'; c++) t[c] = DIGIT;
    return t;
}();

inline bool is_blank(uint8_t c) { return c <= 0x20; }
inline bool is_operand_delimiter(uint8_t c) { return (BYTE_CLASS[c] & DELIMITER) != 0; }
inline bool starts_register(const char* word) { return word[0] == '$' || (word[0] >= '0' && word[0] <= '9'); }

// A word as read: its length, whether it ended the line, and its hash for
// the name indexes.
struct WordRead {
    size_t length;
    bool line_end;
    uint32_t hash;
    // False when no equate can have the word's name (may_name_equate), so
    // that it is not looked up.
    bool may_be_equate = true;
};

// Starts the statement of instruction table entry index: every operand
// position it does not supply reads as 0.
inline void start_statement(int index, bool line_end) {
    assembler.entry = &assembler.instruction_table[index];
    std::memset(assembler.operand_value, 0, sizeof assembler.operand_value);
    std::memset(assembler.operand_is_string, 0, sizeof assembler.operand_is_string);
    for (int k = 0; k < 4; k++) assembler.operand_text[k][0] = assembler.operand_word[k][0] = 0;
    std::memset(assembler.operand_is_number, 0, sizeof assembler.operand_is_number);
    std::memset(assembler.operand_is_plain, 0, sizeof assembler.operand_is_plain);
    assembler.operand_count = 0;
    assembler.move_register_pos = 0;
    assembler.move_names = 0;
    assembler.move_registers = 0;
    assembler.line_ended = line_end;
}
uint32_t take_named_operand(int k, char* word, WordRead& w, bool replaced);
// What operand k's word, just read, means for the current statement: its
// records and errors, its value, and in operand_status whether more follow.
// Most operands are numbers, taken here; names and MOVE's operands are
// taken by take_named_operand.
inline uint32_t take_operand_word(int k, char* word, WordRead& w) {
    assembler.line_ended = w.line_end;
    // A word left by an equate loop has its error; it draws no warning.
    bool replaced = !w.may_be_equate || substitute_equates_hashed(word, &w.length, w.hash);
    Role role = CLASS_FORMS[assembler.entry->cls].operands[k];
    if (role == ROLE_NAME || role == ROLE_LABEL || role == ROLE_MOVE_OPERAND)
        return take_named_operand(k, word, w, replaced);
    assembler.operand_status = assembler.line_ended ? OPERAND_LAST : OPERAND_MORE;
    std::memcpy(assembler.operand_word[k], word, WORD_MAX + 1);  // word is a whole buffer
    assembler.operand_is_number[k] = replaced && word[0] != 0;  // an empty operand is a plain 0
    NumberRead number = read_number(word, w.length);
    assembler.operand_is_plain[k] = number.plain;
    return number.value;
}

// Whether a word of n bytes (1 to 8) beginning with first may name an
// instruction. Valid while the instruction index covers the table.
inline bool may_name_instruction(uint8_t first, size_t n) { return indexes.instruction_shape[n][first] != 0; }
inline bool instructions_index_current() {
    return indexes.instructions_indexed == assembler.instruction_count && assembler.instruction_count != 0;
}
// Whether a word of n bytes (1 to WORD_MAX) may name an equate, by its
// length, first byte and last byte. Always true on the general path.
inline bool may_name_equate(const char* word, size_t n) {
    if (assembler.general_only) return true;
    const uint8_t* shape = indexes.equate_shape[n];
    return (shape[static_cast<uint8_t>(word[0])] & 1) && (shape[static_cast<uint8_t>(word[n - 1])] & 2);
}

// The statement at pos of the page, taken whole when it is one of the
// commonest (quick_statements.cpp): read, its records made and its words
// emitted, as read_statement_word would. False, with nothing done, for any
// other statement.
bool quick_statement(const uint8_t* page, uint32_t pos, uint32_t stop);
