// Equates and data words (the definitions pass), variables, the directives
// and the variable access pseudo-instructions MOVE and MOVEA.
#include <cstdio>
#include <cstring>

#include "asm_state.h"

namespace {

// The definitions pass counts lines from the start of the file for its
// messages.
uint8_t defs_char() {
    uint8_t c = next_char();
    if (c == LF) as.line_counter++;
    return c;
}

// A run of non-blank bytes, at most 32.
void read_defs_word(char* word) {
    as.statement_pos = as.source_pos;  // the line of any problem with this word
    int n = take_word_bytes(word, 0, [](uint8_t c) { return c > 0x20; });
    while (n < WORD_MAX) {
        uint8_t c = defs_char();
        if (c <= 0x20) break;
        word[n++] = static_cast<char>(c);
        if (as.end_of_source) break;
    }
    word[n] = 0;
}

bool upper_equals(const char* word, const char* keyword) {
    int i = 0;
    for (; word[i] && keyword[i]; i++) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != keyword[i]) return false;
    }
    return word[i] == 0 && keyword[i] == 0;
}

// Skips blanks before a definition's name or text; false when the source
// ends first.
bool skip_defs_blanks() {
    for (;;) {
        if (at_source_end()) return false;
        uint8_t c = defs_char();
        if (as.end_of_source) return false;
        if (c > 0x20) {
            step_back();
            return true;
        }
    }
}

// The text of the last operand read, if that operand was a quoted string.
const char* last_string_operand() {
    if (as.operand_count == 0) return nullptr;
    int k = as.operand_count - 1;
    return as.operand_is_string[k] ? as.operand_text[k] : nullptr;
}

size_t text_length(const char* text) { return strnlen(text, STRING_MAX); }

}  // namespace

void add_equate(const char* name, const char* text) {
    uint8_t rec[64] = {};
    std::memcpy(rec, name, strnlen(name, EQUATE_FIELD));
    std::memcpy(rec + EQUATE_FIELD, text, strnlen(text, EQUATE_FIELD));
    if (!table_append(T_EQUATES, rec)) return;
    uint32_t n = static_cast<uint32_t>(ix.equate_text.size());
    if (!name_index_add(ix.equates, std::string_view(name, strnlen(name, EQUATE_FIELD)), n)) return;
    std::array<char, EQUATE_FIELD + 1> t{};
    std::memcpy(t.data(), text, strnlen(text, EQUATE_FIELD));
    ix.equate_text.push_back(t);
    ix.chain_end.push_back(0);
    ix.chain_stamp.push_back(0);
    ix.visit_stamp.push_back(0);
    ix.loop_reported.push_back(0);
    ix.generation++;  // a new name can extend any chain
}

bool find_equate(const char* word, char text[WORD_MAX + 1]) {
    const uint32_t* n = name_index_find(ix.equates, std::string_view(word));
    if (!n) return false;
    std::memcpy(text, ix.equate_text[*n].data(), EQUATE_FIELD + 1);
    return true;
}

void add_var(const char* name, uint32_t value) { add_symbol(T_VARS, name, value); }

void add_seek(const char* name) { add_symbol(T_SEEKS, name, next_word_pos()); }

namespace {

// The code starts behind the last definition, so a statement standing
// before it is silently never assembled. Words that are no part of a
// definition are followed through the pass; the first one that lies before
// the last definition draws one warning.
struct StrayWord {
    bool pending = false;  // the last plain word, unless an EQU names it next
    uint32_t pending_pos = 0;
    char pending_text[WORD_MAX + 1] = "";
    bool found = false;  // the first plain word that is no equate's name
    uint32_t pos = 0;
    char text[WORD_MAX + 1] = "";

    void settle() {
        if (pending && !found) {
            found = true;
            pos = pending_pos;
            std::memcpy(text, pending_text, sizeof text);
        }
        pending = false;
    }
    void plain(uint32_t at, const char* word) {
        settle();
        pending = true;
        pending_pos = at;
        std::memcpy(pending_text, word, sizeof pending_text);
    }
};

void warn_stray_word(StrayWord& stray) {
    stray.settle();
    if (!stray.found || stray.pos >= as.defs_end) return;
    // Messages of this pass count lines from the start of the file.
    uint32_t saved_line = as.line_counter, saved_pos = as.statement_pos;
    as.line_counter = file_line(stray.pos);
    as.statement_pos = stray.pos;
    char explanation[160];
    std::snprintf(explanation, sizeof explanation,
                  "'%s' stands before the last EQU or DW definition and is never assembled; put definitions first",
                  stray.text);
    asm_warning("Never assembled", stray.text, explanation);
    as.line_counter = saved_line;
    as.statement_pos = saved_pos;
}

}  // namespace

void definitions_pass() {
    set_source_pos(0);
    as.line_counter = 1;
    char previous[WORD_MAX + 1] = "";
    char word[WORD_MAX + 1];
    StrayWord stray;
    for (;;) {
        if (at_source_end()) break;
        uint8_t c = defs_char();
        if (as.end_of_source) break;
        if (c <= 0x20) continue;
        step_back();
        read_defs_word(word);
        if (word[0] == ';') {
            for (int n = 0; n < 1024 && !at_source_end(); n++) {
                if (defs_char() == LF) break;
            }
            continue;
        }
        char as_written[WORD_MAX + 1];
        std::memcpy(as_written, word, sizeof word);
        uint32_t word_pos = as.statement_pos;
        substitute_equates(word);
        if (upper_equals(word, "DW")) {
            stray.settle();
            if (!skip_defs_blanks()) break;
            read_defs_word(word);
            std::memcpy(as.statement_word, word, sizeof word);
            add_var(word, as.code_pos);
            emit_word(0x0000ABCD);
            as.defs_end = as.source_pos;
        } else if (upper_equals(word, "EQU")) {
            stray.pending = false;  // the word before names the equate
            if (!skip_defs_blanks()) break;
            read_defs_word(word);
            if (previous[0] == 0)
                asm_error("Missing name", "EQU");
            else
                add_equate(previous, word);
            as.defs_end = as.source_pos;
        } else {
            stray.plain(word_pos, as_written);
        }
        std::memcpy(previous, word, sizeof word);
    }
    warn_stray_word(stray);
}

void include_file(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        asm_error("Can't open file", path);
        return;
    }
    bool seen = false;
    for (const std::string& name : ix.included_files) seen = seen || name == path;
    if (!seen) ix.included_files.push_back(path);
    uint8_t buf[16384];
    size_t n;
    while (!as.code_full && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n && !as.code_full; i++) emit_byte(buf[i]);
    if (std::ferror(f)) asm_error("Can't read file", path);
    std::fclose(f);
}

void run_directive() {
    switch (as.entry->value) {
    case 0:  // .BYTE
    case 5:  // .STRING
        for (int k = 0; k < as.operand_count; k++) {
            const char* t = as.operand_text[k];
            size_t n = text_length(t);
            for (size_t i = 0; i < n; i++) emit_byte(static_cast<uint8_t>(t[i]));
            if (as.entry->value == 5) emit_byte(0);
        }
        break;
    case 1: as.object_kind = 'S'; break;  // .SUB
    case 2: as.object_kind = 'M'; break;  // .MAIN
    case 3:                                // .FILE
    case 4: {                              // .TAG
        const char* t = last_string_operand();
        if (!t) {
            asm_error("Missing quoted string", as.statement_word);
            break;
        }
        char text[STRING_MAX + 1];
        std::memcpy(text, t, text_length(t));
        text[text_length(t)] = 0;
        if (as.entry->value == 3)
            include_file(text);
        else if (text[0] == 0)  // an object file holds no empty names
            asm_error("Missing name", as.statement_word);
        else
            add_var(text, as.code_pos);
        break;
    }
    default: break;
    }
}

void encode_move() {
    if (as.move_names == 0) asm_error("Missing variable name", as.statement_word);
    // Without a register the name's own operand value would pick register 1.
    else if (as.move_names == 1 && as.move_registers == 0) asm_error("Missing register", as.statement_word);
    if (as.entry->value == 1) {  // MOVEA: operand 0 is the register
        uint32_t r = as.operand_value[0];
        emit_word(0x3C0015E9u + (r << 16));
        emit_word(0x240000FFu + (r << 21) + (r << 16));
        return;
    }
    uint32_t r = as.operand_value[as.move_register_pos];
    emit_word(0x3C0115E9u);
    emit_word((as.move_register_pos == 0 ? 0x8C2000FFu : 0xAC2000FFu) + (r << 16));
}
