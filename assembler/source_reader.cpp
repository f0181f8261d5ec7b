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
}

namespace {

uint8_t source_byte(uint32_t pos) {
    take_source_page(pos);
    return assembler.source_page_bytes[pos & 0x3FFF];
}

}  // namespace

uint8_t next_char_slow() {
    if (assembler.source_pos >= assembler.source_size) {
        assembler.end_of_source = true;
        return CR;  // past the end reads as a line end
    }
    uint8_t c = source_byte(assembler.source_pos);
    if (c == LF && !assembler.cr_presented &&
        (assembler.source_pos == 0 || source_byte(assembler.source_pos - 1) != CR)) {
        // A lone LF reads exactly as CR LF would.
        assembler.cr_presented = true;
        assembler.end_of_source = false;
        return CR;
    }
    assembler.cr_presented = false;
    assembler.source_pos++;
    assembler.end_of_source = assembler.source_pos >= assembler.source_size;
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
    // The bytes up to the line end each read as themselves, so they are
    // stepped over in place.
    uint32_t pos = assembler.source_pos, stop;
    if (const uint8_t* page = page_in_place(pos, &stop)) {
        while (pos < stop && page[pos & 0x3FFF] != CR && page[pos & 0x3FFF] != LF) pos++;
        assembler.source_pos = pos;
    }
    for (;;) {
        if (at_source_end()) return;
        uint8_t c = next_char();
        if (c == CR) break;
        if (assembler.end_of_source) return;
    }
    if (!at_source_end()) next_char();
}

namespace {

// The LF bits of the whole source, for file_line.
__attribute__((noinline)) void count_line_feeds() {
    size_t blocks = (static_cast<size_t>(assembler.source_size) + 63) / 64;
    indexes.line_feeds.assign(blocks, 0);
    indexes.line_feeds_before.assign(blocks + 1, 0);
    for (uint32_t page = 0; page * EMS_PAGE_SIZE < assembler.source_size; page++) {
        take_source_page(page * EMS_PAGE_SIZE);
        uint32_t base = page * EMS_PAGE_SIZE;
        uint32_t n = assembler.source_size - base < EMS_PAGE_SIZE ? assembler.source_size - base : EMS_PAGE_SIZE;
        for (uint32_t at = 0; at < n; at += 64) {
            const uint8_t* p = assembler.source_page_bytes + at;
            uint64_t bits = lf_bits(p) | static_cast<uint64_t>(lf_bits(p + 16)) << 16 |
                            static_cast<uint64_t>(lf_bits(p + 32)) << 32 | static_cast<uint64_t>(lf_bits(p + 48)) << 48;
            if (n - at < 64) bits &= (uint64_t{1} << (n - at)) - 1;  // nothing past the source's end
            indexes.line_feeds[(base + at) / 64] = bits;
        }
    }
    for (size_t b = 0; b < blocks; b++)
        indexes.line_feeds_before[b + 1] = indexes.line_feeds_before[b] + std::popcount(indexes.line_feeds[b]);
    indexes.line_feeds_known = true;
}

}  // namespace

uint32_t file_line(uint32_t pos) {
    // Built on the first problem of a run only, so clean runs never pay for
    // it; then any position's line is a count and a few bits away.
    if (!indexes.line_feeds_known) count_line_feeds();
    size_t block = pos / 64;
    if (block >= indexes.line_feeds.size()) return indexes.line_feeds_before.back() + 1;
    uint64_t below = indexes.line_feeds[block] & ((uint64_t{1} << (pos % 64)) - 1);
    return indexes.line_feeds_before[block] + static_cast<uint32_t>(std::popcount(below)) + 1;
}
