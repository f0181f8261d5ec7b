// The object file: kind, the four link tables, an empty FIXUPS table and the
// code, written through a temporary file that replaces the target only when
// complete.
#include <cstdio>

#include "asm_state.h"
#include "objfmt.h"
#include "output_file.h"

int write_object(const char* path) {
    FILE* f = output_open(path);
    if (!f) {
        output_abandon();
        return 1;
    }
    write_kind(f, assembler.object_kind);
    static const TableId order[] = {T_PROCS, T_CALLS, T_VARS, T_SEEKS};
    for (TableId t : order) {
        write_count(f, static_cast<uint16_t>(assembler.counts[t]));
        for (uint32_t i = 0; i < assembler.counts[t]; i++) {
            char name[WORD_MAX + 1];
            uint32_t value;
            read_table_record(t, i, name, &value);
            write_link_record(f, name, value);
        }
    }
    write_count(f, 0);  // FIXUPS: the assembler makes none
    assembler.code_size = assembler.code_pos;
    write_u32(f, assembler.code_size);
    for (uint32_t done = 0, page = 0; done < assembler.code_size; page++) {
        // Written from where the store keeps the page: showing it in the
        // window first would copy every code page once more.
        const uint8_t* bytes = ems_page_view(assembler.code_handle, static_cast<uint16_t>(page));
        if (!bytes) {
            ems_map_read(CODE_WINDOW, static_cast<uint16_t>(page), assembler.code_handle);
            bytes = ems_window1;
        }
        uint32_t n = assembler.code_size - done < EMS_PAGE_SIZE ? assembler.code_size - done : EMS_PAGE_SIZE;
        std::fwrite(bytes, 1, n, f);
        done += n;
    }
    // The run's other outputs (listing, rule) go in place with the object.
    if (!output_close(f)) {
        output_abandon();
        return 2;
    }
    return output_commit() ? 0 : 2;
}
