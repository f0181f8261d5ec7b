// MIXOR's global state and the functions of its stages. Everything a run
// touches lives here; asm_reset() returns it to program-start state so that
// tests can drive the stages one after another in one process.
#pragma once
#include <cstdint>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "listing.h"
#include "page_store.h"
#include "record_table.h"

// ---- store sizes and table layout -----------------------------------------

constexpr uint16_t SOURCE_PAGES = 64;
constexpr uint16_t CODE_PAGES = 64;
constexpr uint16_t TABLE_PAGES = 256;
constexpr uint32_t SOURCE_MAX = SOURCE_PAGES * EMS_PAGE_SIZE;  // 1,048,576
constexpr uint32_t CODE_MAX = CODE_PAGES * EMS_PAGE_SIZE;      // 1,048,576

// Windows: each store is only ever shown in its own.
constexpr uint16_t SOURCE_WINDOW = 0;
constexpr uint16_t CODE_WINDOW = 1;
constexpr uint16_t TABLE_WINDOW = 2;

// The seven tables of the table store.
enum TableId : int { T_EQUATES, T_LABELS, T_GOTOS, T_PROCS, T_CALLS, T_VARS, T_SEEKS, T_COUNT };

struct TableLayout {
    uint16_t first_page;
    uint16_t record_size;
    uint16_t per_page;
    uint16_t capacity;
    const char* name;  // as the capacity error names it
};
extern const TableLayout TABLES[T_COUNT];

constexpr int EQUATE_FIELD = 32;  // EquateSlot: 32 name bytes, 32 text bytes
constexpr int LABEL_FIELD = 30;   // LabelSlot: 30 name bytes, 16-bit position
constexpr int SYMBOL_FIELD = 28;  // SymbolSlot: 28 name bytes, 32-bit value
// Longest names that still end with their NUL inside the record.
constexpr size_t LABEL_NAME_MAX = LABEL_FIELD - 1;    // 29
constexpr size_t SYMBOL_NAME_MAX = SYMBOL_FIELD - 1;  // 27

constexpr int WORD_MAX = 32;     // statement and operand words
constexpr int STRING_MAX = 256;  // a quoted-string operand

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// ---- instruction table ----------------------------------------------------

struct InstructionEntry {
    char name[WORD_MAX];
    uint8_t value;
    uint8_t cls;
};

enum OperandStatus : uint8_t { OPERAND_NONE, OPERAND_MORE, OPERAND_LAST };

// ---- global state ---------------------------------------------------------

struct AsmState {
    EmsHandle source_handle, code_handle, table_handle;
    // The source page the passes last took for reading (take_source_page):
    // its number and its bytes where the source store keeps them, nullptr
    // when none is taken. No window shows a source page while the passes
    // read it (the listing shows them after), so the bytes stay the page's.
    const uint8_t* source_page_bytes;
    uint32_t source_page_number;
    // The source's name as given, for the problem lines on stderr, and its
    // length once measured (for the name in measured_name).
    const char* source_name;
    const char* measured_name;
    size_t source_name_length;

    uint32_t source_size, source_pos;
    bool end_of_source;
    // A lone LF is presented as CR then LF: true while the CR has been handed
    // out and source_pos still points at the LF.
    bool cr_presented;
    uint32_t defs_end;

    uint32_t code_pos;
    uint16_t pending_bytes;
    bool code_full;  // the code store overflowed (reported once)
    uint8_t object_kind;
    uint32_t code_size;

    InstructionEntry instruction_table[256];
    uint16_t instruction_count;

    uint32_t counts[T_COUNT];
    bool table_full[T_COUNT];  // capacity error already reported
    RecordTable tables[T_COUNT];

    // Counters are kept whole rather than wrapped at 16 bits.
    uint32_t line_counter;
    uint32_t line_count;
    uint32_t error_count;
    uint32_t warning_count;

    // Current statement.
    const InstructionEntry* entry;
    uint8_t operand_index;
    OperandStatus operand_status;
    uint32_t operand_value[4];
    uint16_t operand_count;
    char operand_text[4][STRING_MAX + 1];
    bool operand_is_string[4];
    uint16_t move_register_pos;
    uint16_t move_names;  // variable names seen by this MOVE/MOVEA
    uint16_t move_registers;  // register operands seen by this MOVE/MOVEA
    bool line_ended;      // the last word read ended its line
    // The operand words as read (after equate replacement), and which of
    // them were taken as numbers, for the operand warnings.
    char operand_word[4][WORD_MAX + 1];
    bool operand_is_number[4];
    bool operand_is_plain[4];  // of those, the ones plain_number reads (no "Not a number")
    // Where the statement (or definition word) being worked on starts: its
    // file line is the line of every problem found in it.
    uint32_t statement_pos;
    char statement_word[WORD_MAX + 1];

    bool console_at_line_start;
};
extern AsmState as;

// In-memory indexes over the table store (first record of a name wins), so
// that look-ups never scan the pages.
struct AsmIndexes {
    NameIndex equates;                                     // name -> equate number
    std::vector<std::array<char, EQUATE_FIELD + 1>> equate_text;
    NameIndex labels;                                      // name -> position
    std::vector<uint16_t> goto_high;                       // upper halves of goto positions
    std::vector<uint32_t> goto_statement;                  // source position of each goto's statement, for messages
    // The source's LF bytes, a bit for each byte of a 64-byte block, and
    // the number of LF bytes before each block.
    std::vector<uint64_t> line_feeds;
    std::vector<uint32_t> line_feeds_before;
    bool line_feeds_known = false;                         // line_feeds holds the loaded source's
    NameIndex instructions;                                // name -> instruction table index
    uint16_t instructions_indexed;                         // entries the index covers
    // Names of up to 8 bytes, packed into a number (first byte lowest), in
    // an open-addressed table at most half full: a statement word is looked
    // up without hashing its bytes. -1 marks an empty slot.
    std::array<uint64_t, 512> short_name_keys;
    std::array<int16_t, 512> short_name_entries;
    // Per name length up to 8 and first byte: 1 when an instruction name
    // has them, the byte in either case (the look-up takes a to z as A to
    // Z). A word that fits none is no instruction's name.
    uint8_t instruction_shape[9][256];
    // Where each equate's chain of replacements ends: the number of the
    // equate whose text is the final word, or -1 for a loop back to a name
    // already replaced. Valid while its stamp equals generation, which every
    // new equate name moves on.
    std::vector<int32_t> chain_end;
    std::vector<uint32_t> chain_stamp;
    std::vector<uint32_t> visit_stamp;                     // names met by the current walk
    std::vector<uint8_t> loop_reported;                    // equate loops already reported
    // Per name length and byte: 1 when an equate name of that length begins
    // with the byte, 2 when one ends with it. A word that fits none is no
    // equate's name.
    uint8_t equate_shape[WORD_MAX + 1][256];
    // "FILE:" of the source named error_head_of (up to 128 bytes and the
    // colon), in front of syntax errors' problem lines.
    const char* error_head_of;
    size_t error_head_length;
    char error_head[160];
    uint32_t generation, walk;
    // --listing: where each statement's code starts, as (source position,
    // code position) pairs in the order of both.
    bool listing;
    std::vector<ListingMark> listing_marks;
    std::vector<std::string> included_files;                // .FILE names opened, first use order
};
extern AsmIndexes ix;

void asm_reset();

// ---- console ----------------------------------------------------------------

void con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void con_putc(uint8_t c);
void con_write(const char* text, size_t n);
// One counted error line "Error <problem> (Line n): '<text>'", started on a
// fresh console line, and its stderr line "FILE:LINE: error: <problem> '<text>'"
// at the file line of the statement.
void asm_error(const char* problem, const char* text);
// The same for a warning: "Warning <problem> (Line n): '<text>'" on the
// console, counted in warning_count; on stderr the explanation given.
void asm_warning(const char* problem, const char* text, const char* explanation);
// The source name's length, measured once for the name it is.
inline size_t measure_source_name() {
    if (as.measured_name != as.source_name) {
        as.measured_name = as.source_name;
        as.source_name_length = std::strlen(as.source_name);
    }
    return as.source_name_length;
}
// The same for an explanation of explanation_length bytes.
void asm_warning_n(const char* problem, const char* text, const char* explanation, size_t explanation_length);
// A problem of a whole file on stderr: "FILE: error: TEXT".
void file_problem(const char* file, const char* text);

// ---- driver (driver.cpp) ----------------------------------------------------

int assembler_main(int argc, char** argv);
void alloc_stores();
void free_stores();
// 0 loaded; 1 too big; 2 cannot open; 3 read error.
int load_source(const char* path);

// ---- table store (tables.cpp) ----------------------------------------------

// Appends a record to table t, reporting a full table once. False when the
// record has no room.
bool table_append(TableId t, const uint8_t* record);
void table_read(TableId t, uint32_t i, uint8_t* record);
bool add_symbol(TableId t, const char* name, uint32_t value);
void read_table_record(TableId t, uint32_t i, char name[WORD_MAX + 1], uint32_t* value);

// ---- source scanning (source_scan.cpp) -------------------------------------

// Takes the source page holding pos for reading at as.source_page_bytes.
void take_source_page(uint32_t pos);
inline bool source_page_held(uint32_t pos) {
    return as.source_page_bytes && as.source_page_number == (pos >> 14);
}
uint8_t next_char_slow();
// The next source byte (a lone LF reads as CR, then LF). Inline for the
// common case, a byte in the source page taken last.
inline uint8_t next_char() {
    uint32_t pos = as.source_pos;
    if (pos < as.source_size && source_page_held(pos)) {
        uint32_t at = pos & 0x3FFF;
        uint8_t c = as.source_page_bytes[at];
        if (c == LF && !as.cr_presented) {
            // A lone LF reads as CR first; one after a CR reads as itself.
            // The byte before the page's first is left to next_char_slow.
            if (at == 0) return next_char_slow();
            if (as.source_page_bytes[at - 1] != CR) {
                as.cr_presented = true;
                as.end_of_source = false;
                return CR;
            }
        }
        as.cr_presented = false;
        as.source_pos = pos + 1;
        as.end_of_source = pos + 1 >= as.source_size;
        return c;
    }
    return next_char_slow();
}

// Copies into word, from word[n] on, the bytes of the shown source page that
// next_char would hand out as themselves and keep accepts, up to WORD_MAX in
// all, and moves past them; the source's last byte is left to next_char,
// which notes the end. Returns the new count.
template <typename Keep>
inline int take_word_bytes(char* word, int n, Keep keep) {
    uint32_t pos = as.source_pos;
    if (as.cr_presented || pos + 1 >= as.source_size || !source_page_held(pos))
        return n;
    uint32_t stop = (pos | 0x3FFF) + 1;
    if (stop > as.source_size - 1) stop = as.source_size - 1;
    if (stop > pos + static_cast<uint32_t>(WORD_MAX - n)) stop = pos + static_cast<uint32_t>(WORD_MAX - n);
    uint32_t start = pos;
    while (pos < stop) {
        uint8_t c = as.source_page_bytes[pos & 0x3FFF];
        if (c == LF || !keep(c)) break;
        word[n++] = static_cast<char>(c);
        pos++;
    }
    if (pos != start) {
        as.source_pos = pos;
        as.end_of_source = false;
    }
    return n;
}
// Bit i set where byte i of the 16 at p is at most limit: scans of the
// shown page look at 16 bytes a step.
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

// The blanks (0x20 or below) and the control bytes (below 0x20) of the 16.
inline uint32_t blank_bits(const uint8_t* p) { return bytes_at_most(p, 0x20); }
inline uint32_t control_bits(const uint8_t* p) { return bytes_at_most(p, 0x1F); }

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

// The same for the bytes equal to the lower-case letter c in either case.
inline uint32_t equal_bits_folded(const uint8_t* p, uint8_t c) {
#if defined(__SSE2__)
    __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(0x20));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)))));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; i++) bits |= static_cast<uint32_t>((p[i] | 0x20) == c) << i;
    return bits;
#endif
}

// The same for the LF bytes.
inline uint32_t lf_bits(const uint8_t* p) { return equal_bits(p, LF); }

// The same for the bytes that end a line's text: CR, LF and NUL.
inline uint32_t line_end_bits(const uint8_t* p) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(CR)), _mm_cmpeq_epi8(v, _mm_set1_epi8(LF)));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(v, _mm_setzero_si128()))));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; i++) bits |= static_cast<uint32_t>(p[i] == CR || p[i] == LF || p[i] == 0) << i;
    return bits;
#endif
}

void step_back();
void set_source_pos(uint32_t pos);
// Whether a word of n bytes (1 to 8) beginning with first may name an
// instruction. Valid while the instruction index covers the table.
inline bool may_name_instruction(uint8_t first, size_t n) { return ix.instruction_shape[n][first] != 0; }
inline bool instructions_index_current() {
    return ix.instructions_indexed == as.instruction_count && as.instruction_count != 0;
}
// The slot of the short-name table where a packed name's search starts.
inline uint32_t short_name_slot(uint64_t key) { return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 55); }
// Eight bytes with a to z taken as A to Z; bytes of 0x80 and above stay.
inline uint64_t upper_bytes(uint64_t x) {
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, high = 0x8080808080808080ull;
    uint64_t seven = x & low7;
    uint64_t from_a = seven + 0x1F1F1F1F1F1F1F1Full;  // high bit: at least 'a'
    uint64_t past_z = seven + 0x0505050505050505ull;  // high bit: above 'z'
    uint64_t lower = from_a & ~past_z & ~x & high;
    return x ^ (lower >> 2);
}
// The instruction of a name of up to 8 bytes packed into a number (first
// byte lowest), or -1.
inline int find_short_name(uint64_t packed) {
    for (uint32_t at = short_name_slot(packed); ix.short_name_entries[at] >= 0; at = (at + 1) & 511)
        if (ix.short_name_keys[at] == packed) return ix.short_name_entries[at];
    return -1;
}
// find_instruction_word for a word of 1 to 8 bytes followed by at least
// 8 - length readable bytes, while the instruction index is current.
inline int find_short_instruction(const char* word, size_t length) {
    uint64_t packed;
    std::memcpy(&packed, word, 8);
    if constexpr (std::endian::native == std::endian::big) packed = __builtin_bswap64(packed);  // first byte lowest
    if (length < 8) packed &= (uint64_t{1} << (8 * length)) - 1;
    return find_short_name(upper_bytes(packed));
}
// Whether a word of n bytes (1 to WORD_MAX) may name an equate, by its
// length, first byte and last byte.
inline bool may_name_equate(const char* word, size_t n) {
    const uint8_t* shape = ix.equate_shape[n];
    return (shape[static_cast<uint8_t>(word[0])] & 1) && (shape[static_cast<uint8_t>(word[n - 1])] & 2);
}

inline bool at_source_end() { return as.source_pos >= as.source_size; }
void skip_comment();
void read_statement_word();
uint32_t read_operand();
bool substitute_equates(char* word);
uint32_t parse_number(const char* word);
// A word number_form takes as written (decimal digits that always fit, or
// "$", "0x" or "0X" and up to 8 hexadecimal digits), with its value.
bool plain_number(const char* word, uint32_t* value);
// The file line (from 1, the same for CR LF and LF) of a source position.
uint32_t file_line(uint32_t pos);
void code_pass();

// ---- instruction table and encoder (instructions.cpp) ----------------------

void add_instruction(const char* name, uint8_t value, uint8_t cls);
void build_instruction_table();
int find_instruction(const char* word);
// The same for a word of length bytes followed by at least 8 - length
// readable bytes of any value.
int find_instruction_word(const char* word, size_t length);
// The word of an instruction of classes 0 to 14 from its table value and
// operands, branch offsets 0: the encoder's rules, shared with the
// disassembler.
uint32_t instruction_word(uint8_t cls, uint32_t value, uint32_t op0, uint32_t op1, uint32_t op2);
void encode_statement();
// What each operand of a statement class encodes into.
enum Role : uint8_t { ROLE_NONE, ROLE_REGISTER, ROLE_IMMEDIATE, ROLE_SHIFT, ROLE_CACHE_OP, ROLE_TARGET };
// The roles of a class's operands (CACHE's first operand and MOVE's aside,
// which only the full check knows).
extern const std::array<std::array<Role, 4>, 256> CLASS_ROLES;
// The warnings check_operands gives a number operand of the role (the
// word as read, its value, whether it is a plain number), if any.
void check_number_operand(Role role, const char* word, uint32_t value, bool plain);
// Whether a plain number of value v, written with first byte first, draws
// no warning as an operand of the role (as check_number_operand sees it).
inline bool plain_operand_quiet(Role role, uint32_t v, char first) {
    return role == ROLE_IMMEDIATE  ? v <= 0xFFFF
           : role == ROLE_TARGET   ? (v & 3) == 0
           : role == ROLE_REGISTER ? v <= 9 || (v <= 31 && first != '$')
                                   : v <= 31;  // shift amount
}
// Warnings for operands that encode to something other than was written:
// words that are no number, values too wide for their field (operands.cpp).
void check_operands();
// The warning for a word that is not a number in this assembler's syntax,
// for a field of width bits (16, 32, or 0 for a register or shift amount:
// no two's complement to suggest); true when it warned.
bool warn_if_not_number(const char* word, int width);
void emit_word(uint32_t value);
void emit_byte(uint8_t value);
void pad_to_word();
uint32_t next_word_pos();
void code_store_byte(uint32_t pos, uint8_t value);
uint8_t code_load_byte(uint32_t pos);

// ---- labels, branches, procedures (labels.cpp) -----------------------------

void define_label(const char* name);
void add_goto(const char* name);
bool find_label(const char* name, uint32_t* position);
void add_proc(const char* name, uint32_t value);
void add_call(const char* name);
void resolve_gotos();

// ---- equates, variables, directives (definitions.cpp) ----------------------

void definitions_pass();
void add_equate(const char* name, const char* text);
bool find_equate(const char* word, char text[WORD_MAX + 1]);
void add_var(const char* name, uint32_t value);
void add_seek(const char* name);
void include_file(const char* path);
void run_directive();
void encode_move();

// ---- listing (listing.cpp) ---------------------------------------------------

// Notes that the current statement puts code at code_pos.
void listing_mark(uint32_t code_pos);
// Writes every source line with its number, code position and words; false
// (after one error line on stderr) when it cannot be written.
bool write_listing(const char* path, const char* source_name, const char* object_name);

// ---- object writer (object_writer.cpp) -------------------------------------

// 0 written; 1 the file cannot be created; 2 writing it failed.
int write_object(const char* path);

// ---- dependency file (dependency_file.cpp) ----------------------------------

// Writes "OBJECT: SOURCE INPUT..." in make's format; false when it cannot be
// written.
bool write_dependency_file(const char* path, const char* object_name, const char* source_name);
