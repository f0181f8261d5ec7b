// mixor --listing: the marks the emitters leave, and the listing written
// from the source and code stores after the object.
#include "asm_state.h"
#include "listing.h"

void listing_mark(uint32_t code_pos) {
    if (ix.listing) listing_note(ix.listing_marks, as.statement_pos, code_pos);
}

bool write_listing(const char* path, const char* source_name, const char* object_name) {
    return write_listing_file(path, source_name, object_name, listing_store_bytes(as.source_handle, SOURCE_WINDOW, as.source_size),
                              ix.listing_marks, listing_store_bytes(as.code_handle, CODE_WINDOW, as.code_size));
}
