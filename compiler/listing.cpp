// karvel --listing: the listing written from the source and code stores
// after the object (the emitters leave the marks).
#include "karvel.h"
#include "listing.h"

bool write_listing(const char* path, const char* object_name) {
    code_fast_room = 0;  // windows 0 and 1 show the pages the listing reads
    source_shown_length = 0;
    return write_listing_file(path, source_name, object_name, listing_store_bytes(source_handle, 0, source_size), listing_marks,
                              listing_store_bytes(code_handle, 1, code_size));
}
