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

void add_instruction(const char* name, uint8_t value, InstructionClass cls) {
    InstructionEntry& e = assembler.instruction_table[assembler.instruction_count++];
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.value = value;
    e.cls = cls;
}

void build_instruction_table() {
    struct Row {
        const char* name;
        uint8_t value;
        InstructionClass cls;
    };
    static const Row rows[] = {
        {"NOP", 0, CLASS_NO_OPERANDS}, {"SYNC", 1, CLASS_NO_OPERANDS},
        {"ADDI", 8, CLASS_IMMEDIATE}, {"ADDIU", 9, CLASS_IMMEDIATE}, {"ANDI", 12, CLASS_IMMEDIATE},
        {"DADDI", 24, CLASS_IMMEDIATE}, {"DADDIU", 25, CLASS_IMMEDIATE}, {"ORI", 13, CLASS_IMMEDIATE},
        {"SLTI", 10, CLASS_IMMEDIATE}, {"SLTIU", 11, CLASS_IMMEDIATE}, {"XORI", 14, CLASS_IMMEDIATE},
        {"BEQ", 4, CLASS_BRANCH_EQUAL}, {"BEQL", 20, CLASS_BRANCH_EQUAL}, {"BNE", 5, CLASS_BRANCH_EQUAL},
        {"BNEL", 21, CLASS_BRANCH_EQUAL},
        {"LB", 32, CLASS_LOAD_STORE}, {"LBU", 36, CLASS_LOAD_STORE}, {"LD", 55, CLASS_LOAD_STORE},
        {"LDL", 26, CLASS_LOAD_STORE}, {"LDR", 27, CLASS_LOAD_STORE}, {"LH", 33, CLASS_LOAD_STORE},
        {"LHU", 37, CLASS_LOAD_STORE}, {"LL", 48, CLASS_LOAD_STORE}, {"LLD", 52, CLASS_LOAD_STORE},
        {"LW", 35, CLASS_LOAD_STORE}, {"LWL", 34, CLASS_LOAD_STORE}, {"LWR", 38, CLASS_LOAD_STORE},
        {"LWU", 39, CLASS_LOAD_STORE}, {"SB", 40, CLASS_LOAD_STORE}, {"SC", 56, CLASS_LOAD_STORE},
        {"SCD", 60, CLASS_LOAD_STORE}, {"SD", 63, CLASS_LOAD_STORE}, {"SDL", 44, CLASS_LOAD_STORE},
        {"SDR", 45, CLASS_LOAD_STORE}, {"SH", 41, CLASS_LOAD_STORE}, {"SW", 43, CLASS_LOAD_STORE},
        {"SWL", 42, CLASS_LOAD_STORE}, {"SWR", 46, CLASS_LOAD_STORE}, {"CACHE", 47, CLASS_LOAD_STORE},
        {"LUI", 15, CLASS_LOAD_UPPER},
        {"BGTZ", 7, CLASS_BRANCH_ZERO}, {"BGTZL", 23, CLASS_BRANCH_ZERO}, {"BLEZ", 6, CLASS_BRANCH_ZERO},
        {"BLEZL", 22, CLASS_BRANCH_ZERO}, {"BLTZ", 1, CLASS_BRANCH_ZERO},
        {"BGEZ", 1, CLASS_BRANCH_REGIMM}, {"BGEZAL", 17, CLASS_BRANCH_REGIMM}, {"BGEZALL", 19, CLASS_BRANCH_REGIMM},
        {"BGEZL", 3, CLASS_BRANCH_REGIMM}, {"BLTZAL", 16, CLASS_BRANCH_REGIMM}, {"BLTZALL", 18, CLASS_BRANCH_REGIMM},
        {"BLTZL", 2, CLASS_BRANCH_REGIMM},
        {"ADD", 32, CLASS_REGISTERS}, {"ADDU", 33, CLASS_REGISTERS}, {"AND", 36, CLASS_REGISTERS},
        {"DADD", 44, CLASS_REGISTERS}, {"DADDU", 45, CLASS_REGISTERS}, {"DSUB", 46, CLASS_REGISTERS},
        {"DSUBU", 47, CLASS_REGISTERS}, {"NOR", 39, CLASS_REGISTERS}, {"OR", 37, CLASS_REGISTERS},
        {"SLT", 42, CLASS_REGISTERS}, {"SLTU", 43, CLASS_REGISTERS}, {"SUB", 34, CLASS_REGISTERS},
        {"SUBU", 35, CLASS_REGISTERS}, {"XOR", 38, CLASS_REGISTERS},
        {"DSLL", 56, CLASS_SHIFT}, {"DSLL32", 60, CLASS_SHIFT}, {"DSRA", 59, CLASS_SHIFT},
        {"DSRA32", 63, CLASS_SHIFT}, {"DSRL", 58, CLASS_SHIFT}, {"DSRL32", 62, CLASS_SHIFT},
        {"SLL", 0, CLASS_SHIFT}, {"SRA", 3, CLASS_SHIFT}, {"SRL", 2, CLASS_SHIFT},
        {"DDIV", 30, CLASS_MULTIPLY}, {"DDIVU", 31, CLASS_MULTIPLY}, {"DIV", 26, CLASS_MULTIPLY},
        {"DIVU", 27, CLASS_MULTIPLY}, {"DMULT", 28, CLASS_MULTIPLY}, {"DMULTU", 29, CLASS_MULTIPLY},
        {"MULT", 24, CLASS_MULTIPLY}, {"MULTU", 25, CLASS_MULTIPLY},
        {"MFHI", 16, CLASS_MOVE_FROM}, {"MFLO", 18, CLASS_MOVE_FROM},
        {"MTHI", 17, CLASS_MOVE_TO}, {"MTLO", 19, CLASS_MOVE_TO}, {"JR", 8, CLASS_MOVE_TO},
        {"J", 2, CLASS_JUMP}, {"JAL", 3, CLASS_JUMP},
        {"CFC0", 2, CLASS_COPROCESSOR}, {"CTC0", 6, CLASS_COPROCESSOR}, {"DMFC0", 1, CLASS_COPROCESSOR},
        {"DMTC0", 5, CLASS_COPROCESSOR}, {"MFC0", 0, CLASS_COPROCESSOR}, {"MTC0", 4, CLASS_COPROCESSOR},
        {".BYTE", 0, CLASS_DIRECTIVE}, {".SUB", 1, CLASS_DIRECTIVE}, {".MAIN", 2, CLASS_DIRECTIVE},
        {".FILE", 3, CLASS_DIRECTIVE}, {".TAG", 4, CLASS_DIRECTIVE}, {".STRING", 5, CLASS_DIRECTIVE},
        {"PROC", 0, CLASS_PROC}, {"CALL", 3, CLASS_CALL}, {"RETF", 8, CLASS_RETURN}, {"PUSH", 0, CLASS_PUSH},
        {"POP", 0, CLASS_POP}, {"MOVE", 0, CLASS_MOVE}, {"MOVEA", 1, CLASS_MOVE}, {"XPROC", 0, CLASS_XPROC},
        {"XVAR", 0, CLASS_XVAR},
    };
    for (const Row& r : rows) add_instruction(r.name, r.value, r.cls);
}

// The operands of each class, in the order of its table rows' operands.
constinit const std::array<ClassForm, 256> CLASS_FORMS = [] {
    const Role R = ROLE_REGISTER, I = ROLE_IMMEDIATE, L = ROLE_LABEL, N = ROLE_NAME, _ = ROLE_NONE;
    std::array<ClassForm, 256> t{};
    // Operands past a class's own are read all the same; most are checked
    // as the last one written would be.
    t[CLASS_IMMEDIATE] = {{R, R, I, R}, false, 0};           // rt, rs, immediate
    t[CLASS_BRANCH_EQUAL] = {{R, R, L, _}, false, 0};        // rs, rt, label
    t[CLASS_LOAD_STORE] = {{R, I, R, R}, false, 0};          // rt, offset(base)
    t[CLASS_LOAD_UPPER] = {{R, I, I, I}, false, 0};          // rt, immediate
    t[CLASS_BRANCH_ZERO] = {{R, L, _, _}, false, 0};         // rs, label
    t[CLASS_BRANCH_REGIMM] = {{R, L, _, _}, false, 0};       // rs, label
    t[CLASS_REGISTERS] = {{R, R, R, R}, false, 0};           // rd, rs, rt
    t[CLASS_SHIFT] = {{R, R, ROLE_SHIFT, R}, false, 0};      // rd, rt, sa
    t[CLASS_MULTIPLY] = {{R, R, _, _}, false, 0};            // rs, rt
    t[CLASS_MOVE_FROM] = {{R, _, _, _}, false, 0};           // rd
    t[CLASS_MOVE_TO] = {{R, _, _, _}, false, 0};             // rs
    t[CLASS_JUMP] = {{ROLE_TARGET, _, _, _}, false, 0};      // address
    t[CLASS_COPROCESSOR] = {{R, R, _, _}, false, 0};         // rt, rd
    t[CLASS_DIRECTIVE] = {{_, _, _, _}, true, 0};            // quoted strings
    t[CLASS_PROC] = {{N, N, N, N}, false, 0};                // the procedure's name
    t[CLASS_CALL] = {{N, N, N, N}, false, 0};                // the procedure's name
    t[CLASS_PUSH] = {{R, _, _, _}, false, 0};
    t[CLASS_POP] = {{R, _, _, _}, false, 0};
    const Role M = ROLE_MOVE_OPERAND;
    t[CLASS_MOVE] = {{M, M, M, M}, false, 0};                // a register and a variable's name
    t[CLASS_XPROC] = {{N, N, N, N}, true, 0};                // a name, then a value word
    t[CLASS_XVAR] = {{N, N, N, N}, true, 0};
    for (ClassForm& form : t)
        for (int k = 0; k < 4; k++)
            if (form.operands[k] == L || form.operands[k] == N) form.last_operands |= static_cast<uint8_t>(1 << k);
    return t;
}();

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
    if (!code_room((assembler.pending_bytes ? 4 - assembler.pending_bytes : 0) + 4u)) return;
    if (assembler.pending_bytes != 0) pad_to_word();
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
    case CLASS_NO_OPERANDS: return v == 0 ? 0x00000000u : 0x0000000Fu;
    case CLASS_IMMEDIATE: return halves((v << 10) + (op1 << 5) + op0, op2);
    case CLASS_BRANCH_EQUAL: return halves((v << 10) + (op0 << 5) + op1, 0);
    case CLASS_LOAD_STORE: return halves((v << 10) + (op2 << 5) + op0, op1);
    case CLASS_LOAD_UPPER: return halves((v << 10) + op0, op1);
    case CLASS_BRANCH_ZERO: return (v << 26) + (op0 << 21);
    case CLASS_BRANCH_REGIMM: return halves((1u << 10) + (op0 << 5) + v, 0);
    case CLASS_REGISTERS: return (op1 << 21) + (op2 << 16) + (op0 << 11) + v;
    case CLASS_SHIFT: return (op1 << 16) + (op0 << 11) + (op2 << 6) + v;
    case CLASS_MULTIPLY: return halves((op0 << 5) + op1, v);
    case CLASS_MOVE_FROM: return (op0 << 11) + v;
    case CLASS_MOVE_TO: return (op0 << 21) + v;
    case CLASS_JUMP: return (v << 26) + ((op0 >> 2) & 0x03FFFFFFu);
    case CLASS_COPROCESSOR: return (16u << 26) + (v << 21) + (op0 << 16) + (op1 << 11);
    default: return 0;
    }
}

// The emitters of this file are inlined into it: a statement usually emits one word.
[[gnu::flatten]] void encode_statement(bool operands_fit) {
    const InstructionEntry& e = *assembler.entry;
    const uint32_t v = e.value;
    const uint32_t op0 = assembler.operand_value[0], op1 = assembler.operand_value[1], op2 = assembler.operand_value[2];
    if (!operands_fit) check_operands();
    const uint32_t start = next_word_pos();
    const bool in_slot = assembler.delay_slot_open && assembler.delay_slot_pos == start;
    switch (e.cls) {
    case CLASS_BRANCH_EQUAL:
        if (assembler.operand_count < 3 || assembler.operand_is_string[2]) asm_error("Missing label", assembler.statement_word);
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case CLASS_BRANCH_ZERO:
    case CLASS_BRANCH_REGIMM:
        // A branch whose label is missing (or is a quoted string, which
        // names no label) would silently reach its own delay slot.
        if (assembler.operand_count < 2 || assembler.operand_is_string[1]) asm_error("Missing label", assembler.statement_word);
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case CLASS_NO_OPERANDS: case CLASS_IMMEDIATE: case CLASS_LOAD_STORE: case CLASS_LOAD_UPPER:
    case CLASS_REGISTERS: case CLASS_SHIFT: case CLASS_MULTIPLY: case CLASS_MOVE_FROM: case CLASS_MOVE_TO:
    case CLASS_JUMP: case CLASS_COPROCESSOR:
        emit_word(instruction_word(e.cls, v, op0, op1, op2));
        break;
    case CLASS_DIRECTIVE: run_directive(); break;
    case CLASS_PROC:
    case CLASS_XPROC:
    case CLASS_XVAR:
        // Records were made while the operand was read; a quoted string
        // names nothing.
        if (assembler.operand_count == 0 || assembler.operand_is_string[0]) asm_error("Missing name", assembler.statement_word);
        break;
    case CLASS_CALL:
        if (assembler.operand_count == 0 || assembler.operand_is_string[0]) asm_error("Missing name", assembler.statement_word);
        emit_word((v << 26) + op0);
        break;
    case CLASS_RETURN: emit_word((31u << 21) + v); break;
    case CLASS_PUSH:
        emit_word(0x27BDFFFCu);
        emit_word(0xAFA00000u + (op0 << 16));
        break;
    case CLASS_POP:
        emit_word(0x8FA00000u + (op0 << 16));
        emit_word(0x27BD0004u);
        break;
    case CLASS_MOVE: encode_move(); break;
    default: break;
    }
    // Most statements neither stand in a delay slot nor open one; behind
    // them the slot is only closed.
    if (in_slot || has_delay_slot(e))
        check_delay_slot(start, in_slot);
    else if (assembler.code_pos != start)
        assembler.delay_slot_open = false;
}
