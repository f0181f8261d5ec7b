// The directives: .BYTE and .STRING emit the text of their quoted strings,
// .FILE a file's bytes, .TAG names a variable, .MAIN and .SUB set the
// object's kind.
#include <cstdio>
#include <cstring>
#include <string>

#include "asm_state.h"

namespace {

// The text of the last operand read, if that operand was a quoted string.
const char* last_string_operand() {
    if (assembler.operand_count == 0) return nullptr;
    int k = assembler.operand_count - 1;
    return assembler.operand_is_string[k] ? assembler.operand_text[k] : nullptr;
}

size_t text_length(const char* text) { return strnlen(text, STRING_MAX); }

}  // namespace

void include_file(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        asm_error("Can't open file", path);
        return;
    }
    bool seen = false;
    for (const std::string& name : indexes.included_files) seen = seen || name == path;
    if (!seen) indexes.included_files.push_back(path);
    uint8_t buf[16384];
    size_t n;
    while (!assembler.code_full && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n && !assembler.code_full; i++) emit_byte(buf[i]);
    if (std::ferror(f)) asm_error("Can't read file", path);
    std::fclose(f);
}

void run_directive() {
    switch (assembler.entry->value) {
    case 0:  // .BYTE
    case 5:  // .STRING
        for (int k = 0; k < assembler.operand_count; k++) {
            const char* t = assembler.operand_text[k];
            size_t n = text_length(t);
            for (size_t i = 0; i < n; i++) emit_byte(static_cast<uint8_t>(t[i]));
            if (assembler.entry->value == 5) emit_byte(0);
        }
        break;
    case 1: assembler.object_kind = 'S'; break;  // .SUB
    case 2: assembler.object_kind = 'M'; break;  // .MAIN
    case 3:                                       // .FILE
    case 4: {                                     // .TAG
        const char* t = last_string_operand();
        if (!t) {
            asm_error("Missing quoted string", assembler.statement_word);
            break;
        }
        char text[STRING_MAX + 1];
        std::memcpy(text, t, text_length(t));
        text[text_length(t)] = 0;
        if (assembler.entry->value == 3)
            include_file(text);
        else if (text[0] == 0)  // an object file holds no empty names
            asm_error("Missing name", assembler.statement_word);
        else
            add_var(text, assembler.code_pos);
        break;
    }
    default: break;
    }
}
