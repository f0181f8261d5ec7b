// MIXOR, the assembler: translates one R4300 assembly source into one
// object file.
//
// Stages, one source file each: the driver (driver.cpp) loads the source
// and runs the passes in order; the definitions pass (definitions.cpp) finds
// equates (equates.cpp) and data words; the code pass (code_pass.cpp) reads
// each statement (statement_reading.cpp, the commonest ones through
// quick_statements.cpp), its numbers (numbers.cpp), syntax errors
// (syntax_errors.cpp), and has it encoded (instructions.cpp, operand
// warnings in operands.cpp; labels.cpp, variables.cpp, directives.cpp);
// branches are resolved (labels.cpp) and the object written
// (object_writer.cpp). The source store is read through source_reader.h.
//
// Everything a run touches lives in the two structs below, assembler and
// indexes; asm_reset() returns them to program-start state so that tests can
// drive the stages one after another in one process.
#pragma once
#include <cstdint>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagnostics.h"
#include "listing.h"
#include "source_text.h"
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

// An instruction's class says how its operands are read and how it is
// encoded; the numbers are the ones the table has always used.
enum InstructionClass : uint8_t {
    CLASS_NO_OPERANDS = 0,    // NOP, SYNC
    CLASS_IMMEDIATE = 1,      // rt, rs, immediate: ADDI ...
    CLASS_BRANCH_EQUAL = 2,   // rs, rt, label: BEQ, BEQL, BNE, BNEL
    CLASS_LOAD_STORE = 3,     // rt, offset(base): LB ... SWR, CACHE
    CLASS_LOAD_UPPER = 4,     // rt, immediate: LUI
    CLASS_BRANCH_ZERO = 5,    // rs, label, by primary opcode: BGTZ ... BLTZ
    CLASS_BRANCH_REGIMM = 6,  // rs, label, by REGIMM code: BGEZ ... BLTZL
    CLASS_REGISTERS = 8,      // rd, rs, rt: ADD ...
    CLASS_SHIFT = 9,          // rd, rt, sa: SLL ...
    CLASS_MULTIPLY = 10,      // rs, rt: MULT, DIV ...
    CLASS_MOVE_FROM = 11,     // rd: MFHI, MFLO
    CLASS_MOVE_TO = 12,       // rs: MTHI, MTLO, JR
    CLASS_JUMP = 13,          // address: J, JAL
    CLASS_COPROCESSOR = 14,   // rt, rd: MFC0 ...
    CLASS_DIRECTIVE = 32,     // .BYTE, .SUB, .MAIN, .FILE, .TAG, .STRING
    CLASS_PROC = 33,          // name
    CLASS_CALL = 34,          // name
    CLASS_RETURN = 35,        // RETF
    CLASS_PUSH = 36,          // register
    CLASS_POP = 37,           // register
    CLASS_MOVE = 38,          // register and variable name: MOVE, MOVEA
    CLASS_XPROC = 40,         // name, value
    CLASS_XVAR = 41,          // name, value
};

struct InstructionEntry {
    char name[WORD_MAX];
    uint8_t value;
    InstructionClass cls;
};

// Whether the instruction has a delay slot: every branch, J, JAL, JR,
// CALL (a JAL) and RETF (a JR).
inline bool has_delay_slot(const InstructionEntry& e) {
    switch (e.cls) {
    case CLASS_BRANCH_EQUAL: case CLASS_BRANCH_ZERO: case CLASS_BRANCH_REGIMM: case CLASS_JUMP: case CLASS_CALL:
    case CLASS_RETURN:
        return true;
    case CLASS_MOVE_TO: return e.value == 8;  // JR
    default: return false;
    }
}

// What an operand of a class is: what it encodes into, or a name the
// statement records.
enum Role : uint8_t {
    ROLE_NONE,            // read, not used
    ROLE_REGISTER,
    ROLE_IMMEDIATE,
    ROLE_SHIFT,
    ROLE_CACHE_OP,        // CACHE's first operand (its instruction, not its class, says so)
    ROLE_TARGET,          // a jump's address
    ROLE_LABEL,           // a branch's label: it ends the operands
    ROLE_NAME,            // the procedure or variable PROC, CALL, XPROC and XVAR name: it ends the operands
    ROLE_MOVE_OPERAND,    // MOVE's: a register when it begins with a digit or "$", else the variable
};
// The operands of a class, position by position, and whether its statement
// reads source beyond its operand words (quoted strings, or the value word
// of XPROC and XVAR).
struct ClassForm {
    std::array<Role, 4> operands;
    bool reads_on;
    // Bit k set where operand k ends the operands whatever follows it (a
    // label or a name), made from the roles.
    uint8_t last_operands;
};
extern const std::array<ClassForm, 256> CLASS_FORMS;

enum OperandStatus : uint8_t { OPERAND_NONE, OPERAND_MORE, OPERAND_LAST };

// ---- global state ---------------------------------------------------------

struct AssemblerState {
    EmsHandle source_handle, code_handle, table_handle;
    // The source page the passes last took for reading (take_source_page):
    // its number and its bytes where the source store keeps them, nullptr
    // when none is taken. No window shows a source page while the passes
    // read it (the listing shows them after), so the bytes stay the page's.
    const uint8_t* source_page_bytes;
    uint32_t source_page_number;
    // Where that page begins in the source, and how many of its bytes from
    // there may be read in place (page_in_place): up to the page's end or
    // the source's last byte, whichever comes first; 0 when none is taken.
    uint32_t source_page_start, source_page_run;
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
    // Every fast path off: each input goes the general way alone, so that a
    // test can hold the fast paths to it. Set by N64CART_GENERAL_ONLY=1.
    bool general_only;
    // The delay slot of the last branch, jump, CALL or RETF, while no other
    // code followed it: the slot's code position and where the statement
    // that opened it starts (statement_checks.cpp).
    bool delay_slot_open;
    uint32_t delay_slot_pos;
    uint32_t delay_slot_owner_pos;
    char delay_slot_owner[WORD_MAX + 1];
};
extern AssemblerState assembler;

// The rest of a run's state, kept apart because it holds vectors and
// strings, which asm_reset clears one by one: the in-memory indexes over the
// table store (first record of a name wins), so that look-ups never scan the
// pages, and what the problem lines, the listing and the dependency file
// need.
struct AssemblerIndexes {
    NameIndex equates;                                     // name -> equate number
    LargeVector<std::array<char, EQUATE_FIELD + 1>> equate_text;
    LargeVector<uint8_t> equate_length;                    // the length of each text
    NameIndex labels;                                      // name -> position
    LargeVector<uint16_t> goto_high;                       // upper halves of goto positions
    LargeVector<uint32_t> goto_statement;                  // source position of each goto's statement, for messages
    SourceLines source_lines;                              // the source's LFs, for file_line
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
    LargeVector<int32_t> chain_end;
    LargeVector<uint32_t> chain_stamp;
    LargeVector<uint32_t> visit_stamp;                     // names met by the current walk
    LargeVector<uint8_t> loop_reported;                    // equate loops already reported
    // Per name length and byte: 1 when an equate name of that length begins
    // with the byte, 2 when one ends with it. A word that fits none is no
    // equate's name.
    uint8_t equate_shape[WORD_MAX + 1][256];
    uint32_t generation, walk;
    std::vector<uint32_t> chain_path;                      // the names of the walk under way
    std::string console_text, problem_text;                // a syntax error's two lines, put together
    bool state_used = false;                               // assembler holds a run's state, to be cleared
    // --listing: where each statement's code starts, as (source position,
    // code position) pairs in the order of both.
    bool listing;
    std::vector<ListingMark> listing_marks;
    std::vector<std::string> included_files;                // .FILE names opened, first use order
    // For the warning of MOVE or MOVEA naming a label or procedure of this
    // source: each variable name they gave (with where its statement starts
    // and its console line), and the source's procedures and variables.
    struct MoveName {
        std::string name;
        uint32_t statement_pos, console_line;
        char statement_word[WORD_MAX + 1];
    };
    std::vector<MoveName> move_names_given;
    std::unordered_set<std::string> proc_names, var_names;
    // The close instruction name of each unknown statement word met so far
    // ("" for none).
    std::unordered_map<std::string, std::string> close_instructions;
};
extern AssemblerIndexes indexes;

void asm_reset();

// ---- console ----------------------------------------------------------------

void con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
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
    if (assembler.measured_name != assembler.source_name) {
        assembler.measured_name = assembler.source_name;
        assembler.source_name_length = std::strlen(assembler.source_name);
    }
    return assembler.source_name_length;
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

// ---- source scanning ----------------------------------------------------------
// Reading the source store is in source_reader.h / source_reader.cpp; the
// code pass (code_pass.cpp) reads statements (statement_reading.cpp), hands
// unknown words to syntax_errors.cpp and takes the commonest statements
// through quick_statements.cpp.

void skip_comment();
void read_statement_word();
// Operand k of the current statement: its value, and in operand_status
// whether more follow.
uint32_t read_operand(int k);
// The file line (from 1, the same for CR LF and LF) of a source position.
uint32_t file_line(uint32_t pos);
void code_pass();
// The two problem lines of a statement word that is neither a label nor an
// instruction; the code pass goes on at the end of its line.
void report_syntax_error(uint32_t statement_start);

// ---- numbers (numbers.cpp) ---------------------------------------------------

// How a word reads as a number in this assembler's syntax.
enum NumberForm : uint8_t { NUMBER_OK, NUMBER_NEGATIVE, NUMBER_REGISTER_NAME, NUMBER_BAD_DECIMAL,
                            NUMBER_BAD_HEX, NUMBER_NO_DIGITS, NUMBER_TOO_BIG };
struct NumberRead {
    uint32_t value;  // by the digit rules, whatever the word holds
    // A plain number: decimal digits that always fit (up to 9), or "$", "0x"
    // or "0X" and 1 to 8 hexadecimal digits. Such a word never draws a
    // "Not a number" warning.
    bool plain;
};
// The value of a hexadecimal digit, 16 for any other byte.
constexpr std::array<uint8_t, 256> HEX_VALUE = [] {
    std::array<uint8_t, 256> t{};
    t.fill(16);
    for (int c = '0'; c <= '9'; c++) t[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; c++) t[c] = t[c - 32] = static_cast<uint8_t>(c - 'a' + 10);
    return t;
}();
// read_number for a word that is no plain number.
NumberRead read_number_by_digit_rules(const char* word, size_t n);
// The one number reader: the word's n bytes (no NUL needed). Most operands
// are plain numbers, whose value is read here in one pass.
inline NumberRead read_number(const char* word, size_t len) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(word);
    if (len >= 1 && (p[0] == '$' || (len >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))) {
        size_t at = p[0] == '$' ? 1 : 2;
        if (len - at >= 1 && len - at <= 8) {
            uint32_t v = 0;
            for (; at < len && HEX_VALUE[p[at]] < 16; at++) v = v * 16 + HEX_VALUE[p[at]];
            if (at == len) return {v, true};
        }
    } else if (len <= 9) {
        uint32_t v = 0;
        size_t i = 0;
        for (; i < len && p[i] >= '0' && p[i] <= '9'; i++) v = v * 10 + (p[i] - '0');
        if (i == len) return {v, true};
    }
    return read_number_by_digit_rules(word, len);
}
// The form of a NUL-terminated word, for the warnings.
NumberForm number_form(const char* word);
// The number of a usual MIPS register name ("sp", "a0"), or -1.
int register_number(const char* name);
inline uint32_t parse_number(const char* word) { return read_number(word, std::strlen(word)).value; }
inline bool plain_number(const char* word, uint32_t* value) {
    NumberRead r = read_number(word, std::strlen(word));
    *value = r.value;
    return r.plain;
}

// ---- instruction look-up (instructions.cpp) ---------------------------------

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
    for (uint32_t at = short_name_slot(packed); indexes.short_name_entries[at] >= 0; at = (at + 1) & 511)
        if (indexes.short_name_keys[at] == packed) return indexes.short_name_entries[at];
    return -1;
}
// find_instruction for a word of 1 to 8 bytes followed by at least 8 -
// length readable bytes of any value, while the instruction index is
// current: the word is packed straight from where it lies.
inline int find_short_instruction(const char* word, size_t length) {
    uint64_t packed;
    std::memcpy(&packed, word, 8);
    if constexpr (std::endian::native == std::endian::big) packed = __builtin_bswap64(packed);  // first byte lowest
    if (length < 8) packed &= (uint64_t{1} << (8 * length)) - 1;
    return find_short_name(upper_bytes(packed));
}

// ---- instruction table and encoder (instructions.cpp) ----------------------

void add_instruction(const char* name, uint8_t value, InstructionClass cls);
void build_instruction_table();
int find_instruction(const char* word);
// The word of an instruction of classes 0 to 14 from its table value and
// operands, branch offsets 0: the encoder's rules, shared with the
// disassembler.
uint32_t instruction_word(uint8_t cls, uint32_t value, uint32_t op0, uint32_t op1, uint32_t op2);
// Encodes and emits the current statement after its operand warnings;
// operands_fit: the caller has seen that every operand is a plain number
// that fits its field, which draws no operand warning.
void encode_statement(bool operands_fit = false);

// ---- checks of a newcomer's mistakes (statement_checks.cpp) -----------------

// Warns of a statement in the delay slot of the branch, jump, CALL or RETF
// before it that is two words or a branch itself, and notes the delay slot
// this statement opens; start is where its first word went. Called for a
// statement in a slot or with one (has_delay_slot); encode_statement closes
// the slot behind any other.
void check_delay_slot(uint32_t start, bool in_slot);
// Keeps a MOVE or MOVEA variable name for check_move_names.
void note_move_name(const char* name);
// After the code pass: a warning for each MOVE or MOVEA name that is a
// label or a procedure of this source and no variable of it.
void check_move_names();
// The note behind a syntax error: the one instruction name close to the
// statement word, if any.
void note_close_instruction(uint32_t statement_start, const char* word);
// The warnings check_operands gives a number operand of the role (the
// word as read, its value, whether it is a plain number), if any.
void check_number_operand(Role role, const char* word, uint32_t value, bool plain);
// What an operand of the role and value runs into, if anything; first is
// the first byte of its word ("$": written in hexadecimal).
enum FieldProblem : uint8_t { FIELD_FITS, REGISTER_ABOVE_31, HEXADECIMAL_REGISTER, IMMEDIATE_ABOVE_FFFF,
                              SHIFT_ABOVE_31, CACHE_OPERATION_ABOVE_31, TARGET_NOT_ALIGNED };
inline FieldProblem field_problem(Role role, uint32_t value, char first) {
    switch (role) {
    case ROLE_REGISTER:
        return value > 31 ? REGISTER_ABOVE_31 : first == '$' && value > 9 ? HEXADECIMAL_REGISTER : FIELD_FITS;
    case ROLE_IMMEDIATE: return value > 0xFFFF ? IMMEDIATE_ABOVE_FFFF : FIELD_FITS;
    case ROLE_SHIFT: return value > 31 ? SHIFT_ABOVE_31 : FIELD_FITS;
    case ROLE_CACHE_OP: return value > 31 ? CACHE_OPERATION_ABOVE_31 : FIELD_FITS;
    case ROLE_TARGET: return (value & 3) != 0 ? TARGET_NOT_ALIGNED : FIELD_FITS;
    default: return FIELD_FITS;  // no field of its own
    }
}

// Warnings for operands that encode to something other than was written:
// words that are no number, values too wide for their field (operands.cpp).
void check_operands();
// The warning for a word that is not a number in this assembler's syntax,
// for a field of width bits (16, 32, or 0 for a register or shift amount:
// no two's complement to suggest); true when it warned.
bool warn_if_not_number(const char* word, int width);
// Appends an instruction word, after zero fill to its boundary.
void emit_word(uint32_t value);
void emit_byte(uint8_t value);
void pad_to_word();
uint32_t next_word_pos();
void code_store_byte(uint32_t pos, uint8_t value);

// ---- labels, branches, procedures (labels.cpp) -----------------------------

void define_label(const char* name);
void add_goto(const char* name);
bool find_label(const char* name, uint32_t* position);
void add_proc(const char* name, uint32_t value);
void add_call(const char* name);
void resolve_gotos();

// ---- the definitions pass (definitions.cpp) -----------------------------------

void definitions_pass();

// ---- equates (equates.cpp) ---------------------------------------------------

void add_equate(const char* name, const char* text);
// Replaces a word of *length bytes, in a buffer of WORD_MAX + 1, that names
// an equate by the text its chain of equates ends with, *length becoming the
// text's; false (after one error per equate) for a chain that loops.
bool substitute_equates(char* word, size_t* length);
// The same for a word of length bytes whose hash is known; *length becomes
// the new length.
bool substitute_equates_hashed(char* word, size_t* length, uint32_t hash);
// The number of the equate whose text ends the chain that starts at equate
// n, or -1 for a loop.
int32_t equate_chain_end(uint32_t n);

// ---- variables and MOVE (variables.cpp), directives (directives.cpp) ---------

void add_var(const char* name, uint32_t value);
void add_seek(const char* name);
void encode_move();
void include_file(const char* path);
void run_directive();

// ---- listing (listing.cpp) ---------------------------------------------------

// Notes that the current statement puts code at code_pos.
void listing_mark(uint32_t code_pos);
// Writes every source line with its number, code position and words; false
// (after one error line on stderr) when it cannot be written.
bool write_listing(const char* path, const char* source_name, const char* object_name);
// mixor -g: the line table beside the object, from the same marks.
bool write_lines(const char* path, const char* source_name);

// ---- object writer (object_writer.cpp) -------------------------------------

// 0 written; 1 the file cannot be created; 2 writing it failed.
int write_object(const char* path);

// ---- dependency file (dependency_file.cpp) ----------------------------------

// Writes "OBJECT: SOURCE INPUT..." in make's format; false when it cannot be
// written.
bool write_dependency_file(const char* path, const char* object_name, const char* source_name);
