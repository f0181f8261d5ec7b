// The instruction table and the encoder: statement to instruction words,
// and the code store's word and byte emitters.
#include <bit>
#include <cstring>

#include "source_reader.h"

namespace {

// A : B of the encoding rules: A modulo 65536 as the upper half, plus B.
uint32_t halves(uint32_t upper, uint32_t lower) { return ((upper & 0xFFFF) << 16) + lower; }

bool code_room(uint32_t bytes) {
    if (assembler.code_full) return false;
    if (assembler.code_pos + bytes > CODE_MAX) {
        assembler.code_full = true;
        asm_error("Code too big", assembler.statement_word);
        return false;
    }
    return true;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

void code_store_byte(uint32_t pos, uint8_t value) {
    ems_map(CODE_WINDOW, static_cast<uint16_t>(pos >> 14), assembler.code_handle);
    ems_window1[pos & 0x3FFF] = value;
}

uint8_t code_load_byte(uint32_t pos) {
    ems_map_read(CODE_WINDOW, static_cast<uint16_t>(pos >> 14), assembler.code_handle);
    return ems_window1[pos & 0x3FFF];
}

void add_instruction(const char* name, uint8_t value, uint8_t cls) {
    InstructionEntry& e = assembler.instruction_table[assembler.instruction_count++];
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.value = value;
    e.cls = cls;
}

void build_instruction_table() {
    struct Row {
        const char* name;
        uint8_t value, cls;
    };
    static const Row rows[] = {
        {"NOP", 0, 0},       {"SYNC", 1, 0},
        {"ADDI", 8, 1},      {"ADDIU", 9, 1},    {"ANDI", 12, 1},    {"DADDI", 24, 1},
        {"DADDIU", 25, 1},   {"ORI", 13, 1},     {"SLTI", 10, 1},    {"SLTIU", 11, 1},
        {"XORI", 14, 1},
        {"BEQ", 4, 2},       {"BEQL", 20, 2},    {"BNE", 5, 2},      {"BNEL", 21, 2},
        {"LB", 32, 3},       {"LBU", 36, 3},     {"LD", 55, 3},      {"LDL", 26, 3},
        {"LDR", 27, 3},      {"LH", 33, 3},      {"LHU", 37, 3},     {"LL", 48, 3},
        {"LLD", 52, 3},      {"LW", 35, 3},      {"LWL", 34, 3},     {"LWR", 38, 3},
        {"LWU", 39, 3},      {"SB", 40, 3},      {"SC", 56, 3},      {"SCD", 60, 3},
        {"SD", 63, 3},       {"SDL", 44, 3},     {"SDR", 45, 3},     {"SH", 41, 3},
        {"SW", 43, 3},       {"SWL", 42, 3},     {"SWR", 46, 3},     {"CACHE", 47, 3},
        {"LUI", 15, 4},
        {"BGTZ", 7, 5},      {"BGTZL", 23, 5},   {"BLEZ", 6, 5},     {"BLEZL", 22, 5},
        {"BLTZ", 1, 5},
        {"BGEZ", 1, 6},      {"BGEZAL", 17, 6},  {"BGEZALL", 19, 6}, {"BGEZL", 3, 6},
        {"BLTZAL", 16, 6},   {"BLTZALL", 18, 6}, {"BLTZL", 2, 6},
        {"ADD", 32, 8},      {"ADDU", 33, 8},    {"AND", 36, 8},     {"DADD", 44, 8},
        {"DADDU", 45, 8},    {"DSUB", 46, 8},    {"DSUBU", 47, 8},   {"NOR", 39, 8},
        {"OR", 37, 8},       {"SLT", 42, 8},     {"SLTU", 43, 8},    {"SUB", 34, 8},
        {"SUBU", 35, 8},     {"XOR", 38, 8},
        {"DSLL", 56, 9},     {"DSLL32", 60, 9},  {"DSRA", 59, 9},    {"DSRA32", 63, 9},
        {"DSRL", 58, 9},     {"DSRL32", 62, 9},  {"SLL", 0, 9},      {"SRA", 3, 9},
        {"SRL", 2, 9},
        {"DDIV", 30, 10},    {"DDIVU", 31, 10},  {"DIV", 26, 10},    {"DIVU", 27, 10},
        {"DMULT", 28, 10},   {"DMULTU", 29, 10}, {"MULT", 24, 10},   {"MULTU", 25, 10},
        {"MFHI", 16, 11},    {"MFLO", 18, 11},
        {"MTHI", 17, 12},    {"MTLO", 19, 12},   {"JR", 8, 12},
        {"J", 2, 13},        {"JAL", 3, 13},
        {"CFC0", 2, 14},     {"CTC0", 6, 14},    {"DMFC0", 1, 14},   {"DMTC0", 5, 14},
        {"MFC0", 0, 14},     {"MTC0", 4, 14},
        {".BYTE", 0, 32},    {".SUB", 1, 32},    {".MAIN", 2, 32},   {".FILE", 3, 32},
        {".TAG", 4, 32},     {".STRING", 5, 32},
        {"PROC", 0, 33},     {"CALL", 3, 34},    {"RETF", 8, 35},    {"PUSH", 0, 36},
        {"POP", 0, 37},      {"MOVE", 0, 38},    {"MOVEA", 1, 38},   {"XPROC", 0, 40},
        {"XVAR", 0, 41},
    };
    for (const Row& r : rows) add_instruction(r.name, r.value, r.cls);
}

namespace {

void index_instructions() {
    name_index_init(indexes.instructions, assembler.instruction_count);
    indexes.short_name_entries.fill(-1);
    std::memset(indexes.instruction_shape, 0, sizeof indexes.instruction_shape);
    for (uint16_t i = 0; i < assembler.instruction_count; i++) {
        const char* name = assembler.instruction_table[i].name;
        name_index_add(indexes.instructions, name, i);
        size_t n = std::strlen(name);
        if (n > 8) continue;
        uint8_t first = static_cast<uint8_t>(name[0]);
        indexes.instruction_shape[n][first] = 1;
        if (first >= 'A' && first <= 'Z') indexes.instruction_shape[n][first + 32] = 1;
        uint64_t key = 0;
        for (size_t b = 0; b < n; b++) key |= static_cast<uint64_t>(static_cast<uint8_t>(name[b])) << (8 * b);
        uint32_t at = short_name_slot(key);
        while (indexes.short_name_entries[at] >= 0 && indexes.short_name_keys[at] != key) at = (at + 1) & 511;
        if (indexes.short_name_entries[at] >= 0) continue;  // the first entry of a name wins
        indexes.short_name_keys[at] = key;
        indexes.short_name_entries[at] = static_cast<int16_t>(i);
    }
    indexes.instructions_indexed = assembler.instruction_count;
}

}  // namespace

int find_instruction_word(const char* word, size_t length) {
    if (length > 8 || assembler.general_only) return find_instruction(word);
    if (!instructions_index_current()) index_instructions();
    return find_short_instruction(word, length);  // the buffer holds WORD_MAX + 1 bytes
}

// A word names an instruction when, with a to z taken as A to Z, it equals
// the name; the first entry of a name wins.
int find_instruction(const char* word) {
    if (indexes.instructions_indexed != assembler.instruction_count || assembler.instruction_count == 0) index_instructions();
    uint64_t packed = 0;
    size_t n = 0;
    for (; n < 8 && word[n] != 0; n++) packed |= static_cast<uint64_t>(static_cast<uint8_t>(upper(word[n]))) << (8 * n);
    if (n < 8 || word[8] == 0) return find_short_name(packed);
    char key[WORD_MAX];
    n = 0;
    while (word[n] != 0) {
        if (n == WORD_MAX - 1) return -1;  // longer than any entry's name
        key[n] = upper(word[n]);
        n++;
    }
    const uint32_t* i = name_index_find(indexes.instructions, std::string_view(key, n));
    return i ? static_cast<int>(*i) : -1;
}

uint32_t next_word_pos() {
    return assembler.pending_bytes == 0 ? assembler.code_pos : assembler.code_pos + 4 - assembler.pending_bytes;
}

void pad_to_word() {
    while (assembler.pending_bytes != 0) {
        code_store_byte(assembler.code_pos++, 0);
        assembler.pending_bytes = (assembler.pending_bytes + 1) % 4;
    }
}

void emit_word(uint32_t value) {
    // Most words follow a word, with room behind them: one test for all that.
    if (assembler.pending_bytes != 0 || assembler.code_full || assembler.code_pos + 4 > CODE_MAX) {
        if (!code_room((assembler.pending_bytes ? 4 - assembler.pending_bytes : 0) + 4u)) return;
        pad_to_word();
    }
    if (indexes.listing) listing_mark(assembler.code_pos);
    ems_map(CODE_WINDOW, static_cast<uint16_t>(assembler.code_pos >> 14), assembler.code_handle);
    uint8_t* p = ems_window1 + (assembler.code_pos & 0x3FFC);
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
    assembler.code_pos += 4;
}

void emit_byte(uint8_t value) {
    if (!code_room(1)) return;
    listing_mark(assembler.code_pos);
    code_store_byte(assembler.code_pos, value);
    assembler.pending_bytes = (assembler.pending_bytes + 1) % 4;
    assembler.code_pos++;
}

uint32_t instruction_word(uint8_t cls, uint32_t v, uint32_t op0, uint32_t op1, uint32_t op2) {
    switch (cls) {
    case 0: return v == 0 ? 0x00000000u : 0x0000000Fu;
    case 1: return halves((v << 10) + (op1 << 5) + op0, op2);
    case 2: return halves((v << 10) + (op0 << 5) + op1, 0);
    case 3: return halves((v << 10) + (op2 << 5) + op0, op1);
    case 4: return halves((v << 10) + op0, op1);
    case 5: return (v << 26) + (op0 << 21);
    case 6: return halves((1u << 10) + (op0 << 5) + v, 0);
    case 8: return (op1 << 21) + (op2 << 16) + (op0 << 11) + v;
    case 9: return (op1 << 16) + (op0 << 11) + (op2 << 6) + v;
    case 10: return halves((op0 << 5) + op1, v);
    case 11: return (op0 << 11) + v;
    case 12: return (op0 << 21) + v;
    case 13: return (v << 26) + ((op0 >> 2) & 0x03FFFFFFu);
    case 14: return (16u << 26) + (v << 21) + (op0 << 16) + (op1 << 11);
    default: return 0;
    }
}

void encode_statement() {
    const InstructionEntry& e = *assembler.entry;
    const uint32_t v = e.value;
    const uint32_t op0 = assembler.operand_value[0], op1 = assembler.operand_value[1], op2 = assembler.operand_value[2];
    check_operands();
    switch (e.cls) {
    case 2:
        if (assembler.operand_count < 3 || assembler.operand_is_string[2]) asm_error("Missing label", assembler.statement_word);
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case 5:
    case 6:
        // A branch whose label is missing (or is a quoted string, which
        // names no label) would silently reach its own delay slot.
        if (assembler.operand_count < 2 || assembler.operand_is_string[1]) asm_error("Missing label", assembler.statement_word);
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case 0: case 1: case 3: case 4: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case 32: run_directive(); break;
    case 33:
    case 40:
    case 41:
        // Records were made while the operand was read; a quoted string
        // names nothing.
        if (assembler.operand_count == 0 || assembler.operand_is_string[0]) asm_error("Missing name", assembler.statement_word);
        break;
    case 34:
        if (assembler.operand_count == 0 || assembler.operand_is_string[0]) asm_error("Missing name", assembler.statement_word);
        emit_word((v << 26) + op0);
        break;
    case 35: emit_word((31u << 21) + v); break;
    case 36:
        emit_word(0x27BDFFFCu);
        emit_word(0xAFA00000u + (op0 << 16));
        break;
    case 37:
        emit_word(0x8FA00000u + (op0 << 16));
        emit_word(0x27BD0004u);
        break;
    case 38: encode_move(); break;
    default: break;
    }
}
