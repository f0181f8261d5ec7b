// The object file: kind, PROCS, CALLS, VARS (externs left out), SEEKS,
// FIXUPS (the string literals), then the code.
#include <cstdio>

#include "karvel.h"
#include "output_file.h"

namespace {

void write_table(FILE* f, TableId table) {
    write_count(f, table_count[table]);
    for (uint16_t i = 0; i < table_count[table]; i++) {
        char name[NAME_BUFFER + 1];
        uint32_t value;
        read_table_record(table, i, name, &value);
        write_link_record(f, name, value);
    }
}

}  // namespace

uint16_t count_exported_vars() {
    uint16_t n = 0;
    for (uint16_t i = 0; i < var_count; i++) {
        char name[NAME_BUFFER + 1];
        uint32_t value;
        read_table_record(TABLE_VARS, i, name, &value);
        if (value != EXTERN_VALUE) n++;
    }
    return n;
}

int write_object(const char* path) {
    FILE* f = output_open(path);
    if (!f) return 1;
    write_kind(f, object_kind);
    write_table(f, TABLE_PROCS);
    write_table(f, TABLE_CALLS);
    write_count(f, count_exported_vars());
    for (uint16_t i = 0; i < var_count; i++) {
        char name[NAME_BUFFER + 1];
        uint32_t value;
        read_table_record(TABLE_VARS, i, name, &value);
        if (value != EXTERN_VALUE) write_link_record(f, name, value);
    }
    write_table(f, TABLE_SEEKS);
    write_count(f, string_count);
    for (uint16_t i = 0; i < string_count; i++) write_fixup(f, string_table[i].pair_pos, string_table[i].target);
    code_size = code_pos;
    write_u32(f, code_size);
    for (uint32_t pos = 0; pos < code_size; pos += EMS_PAGE_SIZE) {
        uint32_t chunk = code_size - pos < EMS_PAGE_SIZE ? code_size - pos : EMS_PAGE_SIZE;
        ems_map_read(1, static_cast<uint16_t>(pos >> 14), code_handle);
        std::fwrite(code_window, 1, chunk, f);
    }
    return output_commit() ? 0 : 2;
}
