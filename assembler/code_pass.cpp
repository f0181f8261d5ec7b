// The code pass: the statement loop from the end of the last definition to
// the end of the source, counting the lines of the code section.
#include <bit>
#include <cstring>

#include "source_reader.h"

namespace {

// The first CR or LF from pos on, before stop (stop when none): 8 bytes at a
// time, the first byte lowest, where stop leaves room.
uint32_t find_line_end(const uint8_t* page, uint32_t pos, uint32_t stop) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full, HIGHS = 0x8080808080808080ull, ONES = 0x0101010101010101ull;
    // The high bit of exactly the zero bytes of x.
    auto zero_bytes = [](uint64_t x) { return ~(((x & LOW7) + LOW7) | x) & HIGHS; };
    for (; pos + 8 <= stop; pos += 8) {  // stop lies within pos's page
        uint64_t x;
        std::memcpy(&x, page + (pos & 0x3FFF), 8);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        uint64_t found = zero_bytes(x ^ (ONES * CR)) | zero_bytes(x ^ (ONES * LF));
        if (found) return pos + static_cast<uint32_t>(std::countr_zero(found)) / 8;
    }
    while (pos < stop && page[pos & 0x3FFF] != CR && page[pos & 0x3FFF] != LF) pos++;
    return pos;
}

}  // namespace

void code_pass() {
    assembler.line_counter = 1;
    for (;;) {
        // Blanks and comments in place where the page allows: every LF
        // counts a line, with or without a CR before it, and so does every
        // comment, which ends after its CR and the byte after that, or after
        // a lone LF.
        uint32_t stop;
        if (const uint8_t* page = page_in_place(assembler.source_pos, &stop)) {
            uint32_t pos = assembler.source_pos, lines = 0;
            for (;;) {
                while (pos < stop && page[pos & 0x3FFF] <= 0x20) lines += page[pos++ & 0x3FFF] == LF;
                if (pos == stop || page[pos & 0x3FFF] != ';') break;
                uint32_t end = find_line_end(page, pos + 1, stop);
                if (end == stop || (page[end & 0x3FFF] == CR && end + 1 == stop)) break;  // left to skip_comment
                pos = page[end & 0x3FFF] == LF ? end + 1 : end + 2;
                lines++;
            }
            if (pos != assembler.source_pos) {
                assembler.source_pos = pos;
                assembler.end_of_source = false;
                assembler.line_counter += lines;
            }
            if (pos < stop && page[pos & 0x3FFF] != ';') {
                // A statement's first byte, as next_char and a step back
                // would leave it.
                assembler.end_of_source = false;
                if (!quick_statement(page, pos, stop)) read_statement_word();
                if (assembler.end_of_source) break;
                continue;
            }
        }
        if (at_source_end()) break;
        uint8_t c = next_char();
        if (c == LF) {
            assembler.line_counter++;
        } else if (is_blank(c)) {
        } else if (c == ';') {
            skip_comment();
            assembler.line_counter++;
        } else {
            step_back();
            read_statement_word();
        }
        if (assembler.end_of_source) break;
    }
    assembler.line_count = assembler.line_counter - 1;
}
