// mixor --listing: the marks the emitters leave, and the listing written
// from the source and code stores after the object.
#include "asm_state.h"
#include "line_table.h"
#include "listing.h"

void listing_mark(uint32_t code_pos) {
    if (indexes.listing) listing_note(indexes.listing_marks, assembler.statement_pos, code_pos);
}

bool write_listing(const char* path, const char* source_name, const char* object_name) {
    return write_listing_file(path, source_name, object_name, listing_store_bytes(assembler.source_handle, SOURCE_WINDOW, assembler.source_size),
                              indexes.listing_marks, listing_store_bytes(assembler.code_handle, CODE_WINDOW, assembler.code_size));
}

bool write_lines(const char* path, const char* source_name) {
    return write_line_table(path, source_name, "asm", listing_store_bytes(assembler.source_handle, SOURCE_WINDOW, assembler.source_size),
                            indexes.listing_marks, listing_store_bytes(assembler.code_handle, CODE_WINDOW, assembler.code_size));
}
