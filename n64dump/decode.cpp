// Decoding with the assembler's own table: a word is an instruction of the
// table when the fields taken out of it, encoded again by the assembler's
// rules, give the word back. The first entry that does so wins, as the
// assembler's look-up does (so 0 is NOP, not SLL 0,0,0).
#include "dump.h"

namespace {

bool table_built = false;

uint32_t field(uint32_t word, int shift) { return (word >> shift) & 31; }

}  // namespace

void decoder_init() {
    if (table_built) return;
    assembler.instruction_count = 0;
    build_instruction_table();
    table_built = true;
}

bool is_branch(const Decoded& d) { return d.entry && (d.entry->cls == 2 || d.entry->cls == 5 || d.entry->cls == 6); }

uint32_t branch_target(uint32_t word, uint32_t pc) {
    int32_t offset = static_cast<int16_t>(word & 0xFFFF);
    return pc + 4 + static_cast<uint32_t>(offset) * 4;
}

Decoded decode_word(uint32_t word) {
    decoder_init();
    const uint32_t rs = field(word, 21), rt = field(word, 16), rd = field(word, 11), sa = field(word, 6);
    const uint32_t imm = word & 0xFFFF;
    for (int i = 0; i < assembler.instruction_count; i++) {
        const InstructionEntry& e = assembler.instruction_table[i];
        uint32_t op[3] = {0, 0, 0};
        uint32_t expect = word;
        switch (e.cls) {
        case 0: break;
        case 1: op[0] = rt, op[1] = rs, op[2] = imm; break;
        case 2: op[0] = rs, op[1] = rt, expect = word & 0xFFFF0000u; break;
        case 3: op[0] = rt, op[1] = imm, op[2] = rs; break;
        case 4: op[0] = rt, op[1] = imm; break;
        case 5:
        case 6: op[0] = rs, expect = word & 0xFFFF0000u; break;
        case 8: op[0] = rd, op[1] = rs, op[2] = rt; break;
        case 9: op[0] = rd, op[1] = rt, op[2] = sa; break;
        case 10: op[0] = rs, op[1] = rt; break;
        case 11: op[0] = rd; break;
        case 12: op[0] = rs; break;
        case 13: op[0] = (word & 0x03FFFFFFu) << 2; break;
        case 14: op[0] = rt, op[1] = rd; break;
        default: continue;  // directives and pseudo-instructions
        }
        if (instruction_word(e.cls, e.value, op[0], op[1], op[2]) == expect) return Decoded{&e, {op[0], op[1], op[2]}};
    }
    return Decoded{nullptr, {0, 0, 0}};
}
