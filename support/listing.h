// Source listings (mixor and karvel --listing): every source line with its
// number, the object-relative code position where its code starts and the
// words it produced.
#pragma once
#include <cstdint>
#include <vector>

#include "page_store.h"

struct ListingMark {
    uint32_t source_pos;  // where the statement that put code here starts
    uint32_t code_pos;    // where that code starts
};

// Notes that the statement at source_pos puts code at code_pos; a statement
// that has its mark already keeps it.
void listing_note(std::vector<ListingMark>& marks, uint32_t source_pos, uint32_t code_pos);

// Writes the listing of the source bytes, given the marks in the order of
// both positions and the object's code, to path, one of the run's outputs
// that the object file's commit puts in place (output_file.h); false (after
// one error line on stderr) when it cannot be written or would replace the
// source or the object file.
bool write_listing_file(const char* path, const char* source_name, const char* object_name,
                        const std::vector<uint8_t>& source, const std::vector<ListingMark>& marks,
                        const std::vector<uint8_t>& code);

// The first size bytes of a store, read page by page through window (0 to
// 3), for the listing.
std::vector<uint8_t> listing_store_bytes(EmsHandle handle, uint16_t window, uint32_t size);
