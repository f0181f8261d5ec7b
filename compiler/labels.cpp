// Labels and gotos: one name space for the whole source, resolved inside the
// compiler once all code is generated.
#include <cstdio>
#include <cstring>

#include "karvel.h"

namespace {

bool label_name_fits(const char* name) {
    if (!name_longer_than(name, LABEL_NAME_BYTES - 1)) return true;
    report_error("label name '%s' longer than %d characters", name, LABEL_NAME_BYTES - 1);
    return false;
}

// The offset field of a branch at p to a label's position: the words from
// the delay slot to the target. Positions are kept whole, so a branch that
// cannot reach its label is found, not truncated.
bool branch_field(uint32_t label, uint32_t p, uint32_t* field) {
    int64_t off = static_cast<int64_t>(static_cast<int32_t>(label) >> 2) - static_cast<int64_t>(p >> 2);
    if (off < -32768 || off > 32767) return false;
    *field = static_cast<uint32_t>(off) & 0xFFFF;
    return true;
}

}  // namespace

void add_label(const char* name) {
    label_name_fits(name);
    // The position of the first instruction behind the label, minus 4: the
    // branch offset then counts from the goto's delay slot.
    uint32_t position = next_word_pos() - 4;
    // Labels are counted and limited like the records of a table, but only
    // the index keeps them: nothing reads a label record back.
    if (!table_has_room(TABLE_LABELS)) return;
    compiler.table_count[TABLE_LABELS]++;
    if (!name_index_add(compiler.label_index, std::string_view(name, name_length(name, NAME_BUFFER)), position))
        report_warning_at(compiler.statement_start, "label '%s' is defined again; gotos reach its first definition", name);
}

void emit_goto(const char* name) {
    label_name_fits(name);
    uint32_t position = next_word_pos();
    uint16_t index = compiler.table_count[TABLE_GOTOS];
    table_append(TABLE_GOTOS, name, LABEL_NAME_BYTES, position & 0xFFFF, 30, 0);
    uint32_t field = 0;
    if (compiler.table_count[TABLE_GOTOS] != index) {
        compiler.goto_pos_high[index] = static_cast<uint16_t>(position >> 16);
        compiler.goto_source_pos[index] = compiler.source_pos;
        // A label already defined is the one resolve_gotos would find (the
        // first of its name), looked up by the name as the record keeps it;
        // within range, the branch gets its offset now and its code page
        // need not be shown again.
        uint32_t label;
        compiler.goto_resolved[index] = !compiler.general_only && name_length(name, LABEL_NAME_BYTES + 1) <= LABEL_NAME_BYTES && find_label(name, &label) &&
                               branch_field(label, position, &field);
    }
    emit_goto_branch(field);
}

bool find_label(const char* name, uint32_t* position) {
    const uint32_t* it = name_index_find(compiler.label_index, name);  // names here hold at most 32 characters
    if (!it) return false;
    *position = *it;
    return true;
}

void resolve_gotos() {
    for (uint16_t g = 0; g < compiler.table_count[TABLE_GOTOS]; g++) {
        if (compiler.goto_resolved[g]) continue;
        char name[NAME_BUFFER + 1];
        uint32_t low;
        read_table_record(TABLE_GOTOS, g, name, &low);
        uint32_t p = static_cast<uint32_t>(compiler.goto_pos_high[g]) << 16 | low;
        uint32_t l;
        if (!find_label(name, &l)) {
            report_missing_label(source_line(compiler.goto_source_pos[g]), name, g);
            continue;
        }
        if (compiler.code_full) continue;  // positions stopped growing; the run has failed already
        uint32_t field;
        if (!branch_field(l, p, &field)) {
            std::printf("Error (Line %u): goto %s: label out of branch range\n",
                        static_cast<unsigned>(source_line(compiler.goto_source_pos[g])), name);
            compiler.error_count++;
            continue;
        }
        uint32_t word = code_word_at(p);
        code_patch_word(p, (word & 0xFFFF0000) | field);
    }
}
