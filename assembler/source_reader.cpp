// Bytes out of the source store: next_char's general case, stepping back,
// comments, and the file line of a source position.
#include <cstring>

#include "source_reader.h"

void take_source_page(uint32_t pos) {
    uint16_t page = static_cast<uint16_t>(pos >> 14);
    const uint8_t* bytes = ems_page_view(assembler.source_handle, page);
    if (!bytes) {
        // Beyond the store: a window shows it, reading as zero.
        ems_map_read(SOURCE_WINDOW, page, assembler.source_handle);
        bytes = ems_window0;
    }
    assembler.source_page_bytes = bytes;
    assembler.source_page_number = page;
    // The last byte is left to next_char, which notes the source's end.
    const uint32_t start = static_cast<uint32_t>(page) * EMS_PAGE_SIZE, end = start + EMS_PAGE_SIZE;
    const uint32_t last = assembler.source_size > 0 ? assembler.source_size - 1 : 0;
    const uint32_t stop = end < last ? end : last;
    assembler.source_page_start = start;
    assembler.source_page_run = stop > start ? stop - start : 0;
}

namespace {

uint8_t source_byte(uint32_t pos) {
    if (!source_page_held(pos)) take_source_page(pos);
    return assembler.source_page_bytes[pos & 0x3FFF];
}

}  // namespace

uint8_t next_char() {
    if (assembler.source_pos >= assembler.source_size) {
        assembler.end_of_source = true;
        return CR;  // past the end reads as a line end
    }
    // A lone LF reads exactly as CR LF would.
    bool passed;
    uint8_t c = read_source_char(source_byte, assembler.source_pos, &assembler.cr_presented, &passed);
    if (passed) assembler.source_pos++;
    assembler.end_of_source = passed && assembler.source_pos >= assembler.source_size;
    return c;
}

void step_back() {
    if (assembler.cr_presented)
        assembler.cr_presented = false;
    else if (assembler.source_pos > 0)
        assembler.source_pos--;
}

void set_source_pos(uint32_t pos) {
    assembler.source_pos = pos;
    assembler.cr_presented = false;
}

void skip_comment() {
    for (;;) {
        if (at_source_end()) return;
        uint8_t c = next_char();
        if (c == CR) break;
        if (assembler.end_of_source) return;
    }
    if (!at_source_end()) next_char();
}

namespace {

const uint8_t* source_page_bytes(uint32_t page) {
    take_source_page(page * EMS_PAGE_SIZE);
    return assembler.source_page_bytes;
}

}  // namespace

uint32_t file_line(uint32_t pos) {
    // Counted on the first problem of a run only, so clean runs never pay
    // for it; then any position's line is a count and a few bits away.
    return source_line_of(indexes.source_lines, assembler.source_size, source_page_bytes, pos);
}
