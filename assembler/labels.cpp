// Labels and branches (resolved here), procedures and calls (left to the
// linker through the PROCS and CALLS tables).
#include <cstring>
#include <string>

#include "asm_state.h"
#include "diagnostics.h"

namespace {

// A LabelSlot: 30 name bytes, then the low 16 bits of the position.
bool append_label_slot(TableId t, const char* name, uint32_t position) {
    size_t length = std::strlen(name);
    if (length > LABEL_NAME_MAX) {
        asm_error("Name too long", name);
        return false;
    }
    uint8_t rec[32] = {};
    std::memcpy(rec, name, length);
    rec[LABEL_FIELD] = static_cast<uint8_t>(position >> 8);
    rec[LABEL_FIELD + 1] = static_cast<uint8_t>(position);
    return table_append(t, rec);
}

}  // namespace

void define_label(const char* name) {
    uint32_t position = next_word_pos();
    // The slot keeps 16 bits; the index keeps the whole position.
    if (append_label_slot(T_LABELS, name, position)) name_index_add(indexes.labels, name, position);
}

void add_goto(const char* name) {
    uint32_t position = next_word_pos();
    if (append_label_slot(T_GOTOS, name, position)) {
        indexes.goto_high.push_back(static_cast<uint16_t>(position >> 16));
        indexes.goto_statement.push_back(assembler.statement_pos);  // the problem lines name the use
    }
}

bool find_label(const char* name, uint32_t* position) {
    const uint32_t* found = name_index_find(indexes.labels, name);
    if (!found) return false;
    *position = *found;
    return true;
}

void add_proc(const char* name, uint32_t value) {
    add_symbol(T_PROCS, name, value);
    indexes.proc_names.insert(name);
}

void add_call(const char* name) { add_symbol(T_CALLS, name, next_word_pos()); }

void resolve_gotos() {
    uint32_t gotos = assembler.counts[T_GOTOS];
    if (gotos == 0) return;
    uint32_t saved_code_pos = assembler.code_pos;
    for (uint32_t i = 0; i < gotos; i++) {
        uint8_t rec[32];
        table_read(T_GOTOS, i, rec);
        char name[LABEL_FIELD + 1];
        std::memcpy(name, rec, LABEL_FIELD);
        name[LABEL_FIELD] = 0;
        uint32_t g = (static_cast<uint32_t>(indexes.goto_high[i]) << 16) |
                     (static_cast<uint32_t>(rec[LABEL_FIELD]) << 8) | rec[LABEL_FIELD + 1];
        uint32_t l;
        if (!find_label(name, &l)) {
            con_printf("Error Can't find label (%s) [%u:%u]\n", name, i / 512, i % 512);
            assembler.error_count++;
            std::string text = std::string("can't find label '") + name + "'";
            diag_text(assembler.source_name, file_line(indexes.goto_statement[i]), DIAG_ERROR, text.c_str());
            continue;
        }
        int32_t offset = (static_cast<int32_t>(l) - static_cast<int32_t>(g + 4)) / 4;
        if (offset < -32768 || offset > 32767) {
            con_printf("Error Branch out of range (%s) [%u:%u]\n", name, i / 512, i % 512);
            assembler.error_count++;
            std::string text = std::string("branch out of range: label '") + name + "' is more than 32767 words away";
            diag_text(assembler.source_name, file_line(indexes.goto_statement[i]), DIAG_ERROR, text.c_str());
            continue;
        }
        if (g + 4 > CODE_MAX) continue;  // never emitted: the code store was full
        code_store_byte(g + 2, static_cast<uint8_t>(static_cast<uint32_t>(offset) >> 8));
        code_store_byte(g + 3, static_cast<uint8_t>(offset));
    }
    assembler.code_pos = saved_code_pos;
}
