// Variables and their access: VARS records (DW, .TAG, XVAR), SEEKS records,
// and the two words of MOVE and MOVEA whose address halves the linker fills.
#include "asm_state.h"

void add_var(const char* name, uint32_t value) {
    add_symbol(T_VARS, name, value);
    indexes.var_names.insert(name);
}

void add_seek(const char* name) {
    add_symbol(T_SEEKS, name, next_word_pos());
    note_move_name(name);
}

void encode_move() {
    if (assembler.move_names == 0) asm_error("Missing variable name", assembler.statement_word);
    // Without a register the name's own operand value would pick register 1.
    else if (assembler.move_names == 1 && assembler.move_registers == 0)
        asm_error("Missing register", assembler.statement_word);
    if (assembler.entry->value == 1) {  // MOVEA: operand 0 is the register
        uint32_t r = assembler.operand_value[0];
        emit_word(0x3C0015E9u + (r << 16));
        emit_word(0x240000FFu + (r << 21) + (r << 16));
        return;
    }
    uint32_t r = assembler.operand_value[assembler.move_register_pos];
    emit_word(0x3C0115E9u);
    emit_word((assembler.move_register_pos == 0 ? 0x8C2000FFu : 0xAC2000FFu) + (r << 16));
}
