// Labels and gotos: one name space for the whole source, resolved inside the
// compiler once all code is generated.
#include <cstdio>
#include <cstring>

#include "karvel.h"

namespace {

bool label_name_fits(const char* name) {
    if (std::strlen(name) <= LABEL_NAME_BYTES - 1) return true;
    report_error("label name '%s' longer than %d characters", name, LABEL_NAME_BYTES - 1);
    return false;
}

}  // namespace

void add_label(const char* name) {
    label_name_fits(name);
    // The position of the first instruction behind the label, minus 4: the
    // branch offset then counts from the goto's delay slot.
    uint32_t position = next_word_pos() - 4;
    uint16_t index = label_count;
    table_append(TABLE_LABELS, name, LABEL_NAME_BYTES, position & 0xFFFF, 30, 0);
    if (label_count == index) return;  // table full (reported)
    if (!name_index_add(label_index, std::string_view(name, strnlen(name, NAME_BUFFER)), position))
        report_warning_at(statement_start, "label '%s' is defined again; gotos reach its first definition", name);
}

void emit_goto(const char* name) {
    label_name_fits(name);
    uint32_t position = next_word_pos();
    uint16_t index = goto_count;
    table_append(TABLE_GOTOS, name, LABEL_NAME_BYTES, position & 0xFFFF, 30, 0);
    if (goto_count != index) {
        goto_pos_high[index] = static_cast<uint16_t>(position >> 16);
        goto_source_pos[index] = source_pos;
    }
    emit_goto_branch();
}

bool find_label(const char* name, uint32_t* position) {
    const uint32_t* it = name_index_find(label_index, std::string_view(name, strnlen(name, NAME_BUFFER)));
    if (!it) return false;
    *position = *it;
    return true;
}

void resolve_gotos() {
    for (uint16_t g = 0; g < goto_count; g++) {
        char name[NAME_BUFFER + 1];
        uint32_t low;
        read_table_record(TABLE_GOTOS, g, name, &low);
        uint32_t p = static_cast<uint32_t>(goto_pos_high[g]) << 16 | low;
        uint32_t l;
        if (!find_label(name, &l)) {
            report_missing_label(source_line(goto_source_pos[g]), name, g);
            continue;
        }
        if (code_full) continue;  // positions stopped growing; the run has failed already
        // Words from the delay slot to the target. Positions are kept whole,
        // so a branch that cannot reach its label is found, not truncated.
        int64_t off = static_cast<int64_t>(static_cast<int32_t>(l) >> 2) - static_cast<int64_t>(p >> 2);
        if (off < -32768 || off > 32767) {
            std::printf("Error (Line %u): goto %s: label out of branch range\n",
                        static_cast<unsigned>(source_line(goto_source_pos[g])), name);
            error_count++;
            continue;
        }
        uint32_t word = code_word_at(p);
        code_patch_word(p, (word & 0xFFFF0000) | (static_cast<uint32_t>(off) & 0xFFFF));
    }
}
