// karvel --listing: the listing written from the source and code stores
// after the object (the emitters leave the marks).
#include "karvel.h"
#include "line_table.h"
#include "listing.h"

bool write_listing(const char* path, const char* object_name) {
    compiler.code_fast_room = 0;  // windows 0 and 1 show the pages the listing reads
    compiler.source_page_length = 0;
    return write_listing_file(path, compiler.source_name, object_name, listing_store_bytes(compiler.source_handle, 0, compiler.source_size), compiler.listing_marks,
                              listing_store_bytes(compiler.code_handle, 1, compiler.code_size));
}

bool write_lines(const char* path) {
    compiler.code_fast_room = 0;
    compiler.source_page_length = 0;
    return write_line_table(path, compiler.source_name, "c", listing_store_bytes(compiler.source_handle, 0, compiler.source_size),
                            compiler.listing_marks, listing_store_bytes(compiler.code_handle, 1, compiler.code_size));
}
