// KARVEL: the compiler's global state and the functions of its stages.
//
// One pass over the source generates R4300 code directly into the code
// store; gotos are resolved at the end and the object file is written only
// when no error was counted. A run's state lives in one struct, `compiler`
// (state.cpp), which karvel_reset() returns to program start for tests.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decimal_format.h"
#include "diagnostics.h"
#include "general_only.h"
#include "listing.h"
#include "objfmt.h"
#include "page_store.h"
#include "record_table.h"
#include "source_text.h"

// ---- Stores and tables -----------------------------------------------------

constexpr uint16_t SOURCE_PAGES = 64;
constexpr uint16_t CODE_PAGES = 64;
constexpr uint16_t TABLE_PAGES = 256;
constexpr uint32_t SOURCE_CAPACITY = SOURCE_PAGES * EMS_PAGE_SIZE;  // 1,048,576
constexpr uint32_t CODE_CAPACITY = CODE_PAGES * EMS_PAGE_SIZE;      // 1,048,576

constexpr uint32_t RECORD_SIZE = 32;
constexpr uint32_t RECORDS_PER_PAGE = EMS_PAGE_SIZE / RECORD_SIZE;  // 512

// The six tables of the table store: first page and capacity in records.
// LABELS is counted and limited only; its names and positions live in
// label_index, and its pages stay unused.
enum TableId { TABLE_LABELS, TABLE_GOTOS, TABLE_PROCS, TABLE_CALLS, TABLE_VARS, TABLE_SEEKS, TABLE_COUNT };
struct TableInfo {
    uint16_t first_page;
    uint16_t capacity;
    const char* what;  // for the "too many" message
};
extern const TableInfo table_info[TABLE_COUNT];

// Name field sizes of the records (a name fits when its NUL fits too).
constexpr int LABEL_NAME_BYTES = 30;   // LabelSlot
constexpr int SYMBOL_NAME_BYTES = 28;  // SymbolSlot
constexpr int VAR_NAME_BYTES = 26;     // VarSlot, ParamSlot
constexpr int NAME_BUFFER = 32;

constexpr uint32_t EXTERN_VALUE = 0xFFFFFFFF;

struct KeywordEntry {
    char name[28];
    uint32_t value;  // element size in bytes
    uint8_t flag;    // 1: extern
};
struct ParamSlot {
    char name[VAR_NAME_BYTES];
    uint16_t words[3];
};
struct StringEntry {
    uint32_t pair_pos;  // the LUI of the address pair
    uint32_t target;    // offset in the pool until the procedure ends, then code position
};

constexpr int KEYWORD_ROOM = 16;
constexpr int PARAM_ROOM = 16;
constexpr int IF_STACK_ROOM = 16;
constexpr int STRING_ROOM = 256;
constexpr uint32_t STRING_POOL_SIZE = 16384;
constexpr int OPERAND_MAX = 31;  // characters of one operand (its buffer holds 32 with the operator)
constexpr int INDEX_NESTING_MAX = 64;  // elements inside the indexes of elements

// Registers of the generated code.
constexpr uint32_t REG_ZERO = 0, REG_AT = 1, REG_V0 = 2, REG_V1 = 3, REG_A0 = 4, REG_T0 = 8, REG_T1 = 9,
                   REG_T2 = 10, REG_S0 = 16, REG_SP = 29, REG_RA = 31;
constexpr uint32_t FRAME_SIZE = 40;

// ---- Compiler state (state.cpp) --------------------------------------------

// What opened a block: a procedure, an if, or a statement of another C
// dialect that is reported and passed over (OTHER_DIALECT_DO: a "do", whose
// "while" behind the block belongs to it).
enum BlockKind : uint8_t { BLOCK_PROCEDURE, BLOCK_IF, BLOCK_OTHER_DIALECT, BLOCK_OTHER_DIALECT_DO };

// Problems reported once per run, one for each limit (further overflows are silent).
enum OnceId { ONCE_EOS, ONCE_CODE, ONCE_STRINGS, ONCE_NESTING, ONCE_TABLE_FIRST, ONCE_COUNT = ONCE_TABLE_FIRST + TABLE_COUNT };

constexpr uint32_t OBJECT_BLOCK_SIZE = 8192;

// Everything a run touches lives here, and karvel_reset() returns it to
// program start, so that tests and fuzz targets can run the compiler again
// in one process.
constexpr uint32_t NO_POSITION = 0xFFFFFFFF;
constexpr size_t RUN_ON_SHOWN = 40;  // bytes of run-on text a warning shows

struct CompilerState {
    // Every fast path off, the general path alone: set by tests and fuzz
    // targets before karvel_main, or by N64CART_GENERAL_ONLY=1 for the
    // program, so that the two can be compared (docs/performance.md).
    bool general_only;

    EmsHandle source_handle, code_handle, table_handle;
    PageWindow source_window, code_window, table_window;

    KeywordEntry keyword_table[KEYWORD_ROOM];
    ParamSlot param_table[PARAM_ROOM];
    uint32_t if_stack[IF_STACK_ROOM];
    StringEntry string_table[STRING_ROOM];
    uint8_t string_pool[STRING_POOL_SIZE];
    char statement_token[NAME_BUFFER + 1];  // one spare byte for the NUL behind 32 characters

    const char* source_name = "";  // the source file as named on the command line
    uint32_t source_size, source_pos;
    bool end_of_source;
    bool cr_presented;  // a CR was handed out for the lone LF at source_pos
    uint32_t statement_start;  // source position of the current statement's first character
    // The source page the scanner last took: the source bytes from
    // source_page_start on, source_page_length of them (0 when none is
    // taken), at source_page_bytes, where the source store keeps them.
    // Whatever shows source pages in a window (the listing) clears this.
    // With general_only the length stays 0, so that every reader that
    // takes bytes straight from the page reads them one by one instead.
    const uint8_t* source_page_bytes;
    uint32_t source_page_start, source_page_length;
    // --listing: where each statement's code starts (listing_enabled when asked).
    bool listing_enabled;
    std::vector<ListingMark> listing_marks;
    uint32_t code_pos;
    // Where emit_word may store straight into window 1: positions from
    // code_fast_start on, while (code_pos - code_fast_start) < code_fast_room
    // (0 when it may not), at code_fast_bytes. Set where the emitters map a code
    // page; cleared wherever window 1, the word boundary, the room or the
    // listing may change otherwise.
    uint8_t* code_fast_bytes;
    uint32_t code_fast_start, code_fast_room;
    bool code_full;  // the code outgrew its store; nothing more is stored
    // Zero fill in front of a word belongs to the code before it, not to the
    // statement of the word: it makes no listing mark.
    bool padding;
    uint16_t pending_bytes;
    uint8_t object_kind;
    uint16_t keyword_count;
    uint16_t table_count[TABLE_COUNT];  // records in each table
    RecordTable record_tables[TABLE_COUNT];  // the tables over the table store (tables.cpp)
    uint16_t param_count, saved_param_count;
    uint16_t string_count, first_function_string;
    uint32_t string_pool_length;
    uint32_t line_count, error_count, warning_count;  // whole counts: a wrapped error count would hide errors
    uint32_t code_size;
    uint16_t found_index;
    uint16_t current_type;

    // Expression and statement state.
    uint8_t expr_mode, target_reg;
    uint16_t arg_offset;
    bool last_arg, has_params, indexed_target, indexed_operand;
    uint8_t compound_op;  // '+', '-', '*', '/' for a compound assignment, else 0
    bool target_reported;  // the assignment target was already reported undefined
    uint32_t block_depth;
    int index_nesting;  // index expressions being compiled inside one another
    BlockKind block_kind[IF_STACK_ROOM];  // what each if_stack entry opened
    bool do_block_closed;  // the last statement closed a "do" block: a "while" behind it belongs to it
    bool do_tail;          // the current statement stands right behind such a block
    bool pool_reported;    // the string pool overflow of this procedure was reported
    uint32_t saved_source_pos;
    // Statements that compile nothing are reported once up to the next ';':
    // rest_quiet asks that of the statements behind the current one, and
    // statement_quiet holds it for the current statement.
    bool rest_quiet, statement_quiet;
    uint32_t operand_pos;  // source position of the operand being loaded

    // Upper halves of goto positions (the LabelSlot keeps 16 bits; label_index
    // keeps labels' positions whole), and the source position behind each goto,
    // whose line a problem line names (counted only then). Each entry is set
    // when its goto is appended, before anything reads it.
    uint16_t goto_pos_high[16384];
    uint32_t goto_source_pos[16384];
    // A goto to a label defined before it is patched when it is emitted.
    bool goto_resolved[16384];

    // Indexes over the append-only tables: the first record of each name, so
    // look-ups keep first-match results without a linear search. var_index maps
    // a name to its VARS record (low 16 bits) and that record's type (high 16);
    // label_index maps a label name to its position.
    NameIndex var_index;
    NameIndex label_index;

    // Problem lines (errors.cpp): the source's LFs, counted at the first.
    SourceLines source_lines;
    bool once_done[ONCE_COUNT];
    DecimalCache console_line_number;  // the line number of the last console problem line
    // The source's name and its length, measured once for the name it is.
    const char* measured_name;
    size_t measured_length;

    // The object file being written (object_writer.cpp), in blocks.
    uint8_t object_block[OBJECT_BLOCK_SIZE];
    size_t object_block_used;
    FILE* object_file;

    // What scan_parens saw between a call's or definition's ")" and the
    // ";" or "{" that ends it: the ")"'s position, and the first text there
    // (its position, or NO_POSITION, and its first bytes), for the warning
    // of a statement that runs on into the next (call_checks.cpp).
    uint32_t parens_close_pos, parens_text_pos;
    char parens_text[RUN_ON_SHOWN + 1];
    uint8_t parens_text_length;
    // The procedures defined so far with their parameter counts, and the
    // calls to procedures not defined before them, checked at the end.
    std::unordered_map<std::string, uint16_t> defined_params;
    struct PendingCall {
        std::string name;
        uint16_t arguments;
        uint32_t pos;
    };
    std::vector<PendingCall> pending_calls;
};
extern CompilerState compiler;

// Program-start state of everything above (and of the name indexes).
void karvel_reset();



// ---- Driver (driver.cpp) ---------------------------------------------------

void alloc_stores();
void free_stores();
bool load_source(const char* path);
int karvel_main(int argc, char** argv);

// ---- Messages (errors.cpp) -------------------------------------------------

// Source line (from 1) of a source position; past the end, the last line.
uint32_t source_line(uint32_t pos);
// "Error (Line %d): ...\n" for the line of source_pos; counts the error.
// Every report also goes to stderr as "FILE:LINE: error: ...".
void report_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// As report_error, for the line of a given source position.
void report_error_at(uint32_t pos, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// "Warning (Line %d): ...\n" for the line of pos; counts the warning.
void report_warning_at(uint32_t pos, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// "Error:Undefined symbol '%s'\n", with the line of pos on stderr.
void report_undefined(uint32_t pos, const char* name);
// A note on stderr behind the problem at pos (not counted, not on the console).
void report_note_at(uint32_t pos, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- calls and their ends (call_checks.cpp) -----------------------------------

// The note behind an undefined name that holds an operator, a sign or a
// parenthesis of C: what the language has instead.
void note_c_habit(uint32_t pos, const char* name);
// The warning of a call or definition whose ")" is followed by text before
// the ";" or "{" that ends it (statement_end): a missing ';' that ran the
// statement on.
void check_run_on(const char* name, uint8_t statement_end);
// A procedure defined with params parameters, and a call passing arguments:
// a call to a procedure defined before it is checked at once, any other at
// the end against the definitions and the runtime library's table.
void note_definition(const char* name, uint16_t params);
void check_call_arguments(const char* name, uint16_t arguments, uint32_t pos);
void check_pending_calls();
// "Error Can't find label (%s) [%d:%d]\n", with the goto's line on stderr.
void report_missing_label(uint32_t line, const char* name, uint16_t goto_index);
// "FILE: error: TEXT" on stderr for a problem of a whole file.
void report_file_problem(const char* file, const char* text);
// As report_error, once per run for each limit (further overflows are silent).
void report_once(OnceId id, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void report_end_of_source(const char* where);

// ---- Warnings (warnings.cpp) ------------------------------------------------

void check_number(uint32_t pos, const char* text);
void check_array_size(const char* text, int64_t count);
void check_declared_name(const char* name);
void check_initialiser(const char* name);
// Warns of a statement that compiles nothing: its name, the character that ended its
// head and the one read behind it (0 when none was read).
void warn_statement_compiles_nothing(const char* name, uint8_t op, uint8_t consumed);
// The operand behind an operator without code, which is never loaded.
void dropped_operand(uint32_t pos, uint8_t op, const char* text);

// ---- Scanner, declarations, symbols (scanner.cpp) ---------------------------

// Takes the source page holding pos, for reading at source_page_bytes.
void take_source_page(uint32_t pos);

// Classes of source bytes, one table look-up per byte in the scanning loops.
enum ByteClass : uint8_t {
    BYTE_BLANK = 1,     // value 32 or below
    BYTE_HEAD_END = 2,  // ( = - + / * < > : ; [ ], which end a statement head
    BYTE_WORD_END = 4,  // blank, ( or {, which may end a dialect's first word
    BYTE_OPERATOR = 8,  // * / - + ; < > & | ^ ( ) , [ ], which end an operand
};
extern const std::array<uint8_t, 256> byte_class;
inline bool is_head_terminator(uint8_t c) { return byte_class[c] & BYTE_HEAD_END; }
inline bool is_operator(uint8_t c) { return byte_class[c] & BYTE_OPERATOR; }

// Takes the bytes from source_pos on in the page taken last that are of none of
// the classes in stop (at most room of them) into out, as next_char would
// hand them out one by one; returns how many. stop always holds
// BYTE_BLANK, so an LF (or the LF behind a CR handed out) ends the run.
inline uint32_t take_plain_bytes(uint8_t stop, char* out, uint32_t room) {
    uint32_t at = compiler.source_pos - compiler.source_page_start;
    if (at >= compiler.source_page_length) return 0;
    uint32_t end = compiler.source_page_length - at < room ? compiler.source_page_length : at + room;
    uint32_t from = at;
    const uint8_t* bytes = compiler.source_page_bytes;
    while (at < end && !(byte_class[bytes[at]] & stop)) *out++ = static_cast<char>(bytes[at++]);
    if (at == from) return 0;
    compiler.source_pos += at - from;
    compiler.end_of_source = false;
    return at - from;
}

uint8_t next_char_slow();
// The next source character (a lone LF reads as CR, then LF; 0 past the
// end). Inline for the common cases: a byte other than LF in the source
// page taken last, or an LF there with the byte before it.
inline uint8_t next_char() {
    uint32_t at = compiler.source_pos - compiler.source_page_start;
    if (at < compiler.source_page_length) {
        uint8_t c = compiler.source_page_bytes[at];
        if (c != 10) {
            compiler.end_of_source = false;
            compiler.cr_presented = false;
            compiler.source_pos++;
            return c;
        }
        if (at != 0) {  // an LF with the byte before it in the page: a lone one reads as CR first
            compiler.end_of_source = false;
            if (!compiler.cr_presented && lone_line_feed(c, false, compiler.source_page_bytes[at - 1])) {
                compiler.cr_presented = true;
                return 13;
            }
            compiler.cr_presented = false;
            compiler.source_pos++;
            return 10;
        }
    }
    return next_char_slow();
}
void unread_char_slow();
// Steps back over the character just read. Inline when that is a byte
// other than LF in the page taken last (no CR was handed out for it).
inline void unread_char() {
    uint32_t at = compiler.source_pos - 1 - compiler.source_page_start;
    if (!compiler.cr_presented && at < compiler.source_page_length && compiler.source_page_bytes[at] != 10) {
        compiler.end_of_source = false;
        compiler.source_pos--;
        return;
    }
    unread_char_slow();
}
void set_source_pos(uint32_t pos);
void skip_line_comment();
void skip_block_comment();
bool skip_to_char(uint8_t c);  // false when the source ended first (reported)
bool names_equal(const char* a, const char* b);
// strnlen for names, which are a few bytes long: a loop costs less than the
// call, and a name stops at its NUL or after max bytes either way.
inline size_t name_length(const char* name, size_t max) {
    size_t n = 0;
    while (n < max && name[n] != 0) n++;
    return n;
}
// strlen(name) > n, reading no further than the (n + 1)th byte.
inline bool name_longer_than(const char* name, size_t n) { return name_length(name, n + 1) > n; }
void add_keyword(const char* name, uint32_t value, uint8_t flag);
bool find_keyword(const char* word);
void add_param(const char* name);
bool find_param(const char* name);
void add_var(const char* name, uint32_t value, uint16_t type);
// Sizes the (still empty) name indexes for a source of this many bytes.
void size_name_indexes(uint32_t source_bytes);
bool find_var(const char* name, int skip);
int32_t variable_type(const char* name);
uint32_t element_size(const char* name);
enum ParenResult { PARENS_CALL, PARENS_DEFINITION, PARENS_ENDED };
ParenResult scan_parens();
void parse_params();
void compile_pass();

// Table store records.
void table_append(TableId table, const char* name, int name_bytes, uint32_t value, int value_at, uint16_t extra);
// False, reported once, when the table holds its capacity of records.
bool table_has_room(TableId table);
void read_table_record(TableId table, uint16_t i, char name[NAME_BUFFER + 1], uint32_t* value);
// Record i of a table as stored (valid until the table is used again).
const uint8_t* table_record(TableId table, uint16_t i);

// ---- Statements and expressions (statements.cpp, expressions.cpp) -----------

void compile_statement(uint8_t op);
// A declaration whose type word has been read: its name stands in
// statement_token up to position i, where its terminator is.
void compile_declaration(int i, uint32_t type_size, uint8_t extern_flag);
// Statements of other C dialects: each is one error naming what to write
// instead; its parentheses and block are passed over.
enum Dialect : uint8_t { DIALECT_NONE, DIALECT_WHILE, DIALECT_FOR, DIALECT_DO, DIALECT_ELSE, DIALECT_SWITCH, DIALECT_RETURN };
void compile_dialect(Dialect dialect, uint8_t ended_by);
void close_block();
void compile_expression();
void load_operand(const char* text);
void flush_string_pool();
void add_proc(const char* name, uint32_t position);
void add_call(const char* name, uint32_t position);
void add_seek(const char* name, uint32_t position);

// ---- Emitters (emit.cpp) ---------------------------------------------------

void emit_word_slow(uint32_t v);
// Appends an instruction word. Inline for the common case, a word that
// lands in the code page window 1 was last mapped to by the emitters
// (code_fast_*, emit.cpp), on a word boundary, with no listing.
inline void emit_word(uint32_t v) {
    uint32_t at = compiler.code_pos - compiler.code_fast_start;
    if (at < compiler.code_fast_room) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint32_t be = __builtin_bswap32(v);
        std::memcpy(compiler.code_fast_bytes + at, &be, 4);
#else
        store_be32(compiler.code_fast_bytes + at, v);
#endif
        compiler.code_pos += 4;
        return;
    }
    emit_word_slow(v);
}
void emit_byte(uint8_t b);
void emit_zero_bytes(uint32_t count);
inline uint32_t next_word_pos() { return compiler.pending_bytes == 0 ? compiler.code_pos : compiler.code_pos + 4 - compiler.pending_bytes; }
void pad_to_word();
void patch_if_branch(uint32_t a);
uint32_t code_word_at(uint32_t pos);
void code_patch_word(uint32_t pos, uint32_t v);
// The emitters of single instructions and fixed sequences, inline: the
// compiler calls them for almost every word.
inline void emit_push(uint32_t r) {
    emit_word(0x27BDFFFC);
    emit_word(0xAFA00000 | r << 16);
}

inline void emit_pop(uint32_t r) {
    emit_word(0x8FA00000 | r << 16);
    emit_word(0x27BD0004);
}

inline void emit_return() { emit_word(0x03E00008); }

inline void emit_li(uint32_t r, uint32_t v) {
    // ADDIU sign-extends its immediate, so the upper half absorbs the borrow.
    uint32_t lo = v & 0xFFFF;
    uint32_t hi = (v >> 16) & 0xFFFF;
    if (v & 0x8000) hi = (hi + 1) & 0xFFFF;
    emit_word(0x3C000000 | r << 16 | hi);
    emit_word(0x24000000 | r << 21 | r << 16 | lo);
}

inline void emit_add(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x20); }
inline void emit_sub(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x22); }

inline void emit_mul(uint32_t d, uint32_t s, uint32_t t) {
    emit_word(s << 21 | t << 16 | 0x18);
    emit_word(d << 11 | 0x12);
}

inline void emit_div(uint32_t d, uint32_t s, uint32_t t) {
    emit_word(s << 21 | t << 16 | 0x1A);
    emit_word(d << 11 | 0x12);
}

inline void emit_slt(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x2A); }
inline void emit_and(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x24); }
inline void emit_or(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x25); }
inline void emit_xor(uint32_t d, uint32_t s, uint32_t t) { emit_word(s << 21 | t << 16 | d << 11 | 0x26); }
inline void emit_srlv(uint32_t d, uint32_t t, uint32_t s) { emit_word(s << 21 | t << 16 | d << 11 | 0x06); }
inline void emit_sllv(uint32_t d, uint32_t t, uint32_t s) { emit_word(s << 21 | t << 16 | d << 11 | 0x04); }

inline void emit_sw(uint32_t t, uint16_t offset, uint32_t base) { emit_word(0xAC000000 | base << 21 | t << 16 | offset); }
inline void emit_lw(uint32_t t, uint16_t offset, uint32_t base) { emit_word(0x8C000000 | base << 21 | t << 16 | offset); }
inline void emit_addiu(uint32_t t, uint32_t s, uint16_t imm) { emit_word(0x24000000 | s << 21 | t << 16 | imm); }

// Address pairs carry a placeholder for the linker: 0x15E9 (the second word
// sign-extends) or 0x35E9 (and one ADD lies between the two), then 0x00FF.
inline void emit_load_var(uint32_t r) {
    emit_word(0x3C0115E9);
    emit_word(0x8C2000FF | r << 16);
}

inline void emit_store_var(uint32_t r) {
    emit_word(0x3C0115E9);
    emit_word(0xAC2000FF | r << 16);
}

inline void emit_var_address(uint32_t r) {
    emit_word(0x3C0015E9 | r << 16);
    emit_word(0x240000FF | r << 21 | r << 16);
}

inline void emit_load_var_indexed(uint32_t r) {
    emit_word(0x3C0135E9);
    emit_word(0x00220820);
    emit_word(0x8C2000FF | r << 16);
}

inline void emit_store_var_indexed(uint32_t r) {
    emit_word(0x3C0135E9);
    emit_word(0x00230820);
    emit_word(0xAC2000FF | r << 16);
}

inline void emit_var_address_indexed(uint32_t r) {
    emit_word(0x3C0035E9 | r << 16);
    emit_word(r << 21 | 0x00020020 | r << 11);
    emit_word(0x240000FF | r << 21 | r << 16);
}

inline void emit_if_branch() {
    emit_word(0x10080000);
    emit_word(0);
}

inline void emit_goto_branch(uint32_t offset_field) {  // 0 until resolve_gotos patches it
    emit_word(0x10000000 | offset_field);
    emit_word(0);
}
void emit_prologue();
void emit_epilogue();

// Writes the listing after the object; false after one error line.
bool write_listing(const char* path, const char* object_name);
// karvel -g: the line table beside the object, from the same marks.
bool write_lines(const char* path);

// ---- Labels, gotos and the object file (labels.cpp, object_writer.cpp) -----

void add_label(const char* name);
void emit_goto(const char* name);
bool find_label(const char* name, uint32_t* position);
void resolve_gotos();
uint16_t count_exported_vars();
// 0 when written; 1 when the file could not be created, 2 when writing failed.
int write_object(const char* path);
