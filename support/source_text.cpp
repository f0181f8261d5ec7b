/*
 * Turns a byte position into a 1-based line number. The first query scans the whole source page by
 * page into one 64-bit LF mask per 64-byte block and a running count before each block. Later
 * queries read only these tables, until source_lines_reset makes the next one scan again.
 */
#include "source_text.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void source_lines_reset(SourceLines& lines) {
    lines.line_feeds.clear();
    lines.line_feeds_before.clear();
    lines.known = false;
}

namespace {

// Bit i set where byte i of the 64 at p is an LF.
uint64_t lf_bits_of_64(const uint8_t* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(static_cast<char>(SOURCE_LF));
    uint64_t bits = 0;
    for (int k = 0; k < 4; k++) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (int i = 0; i < 64; i++) bits |= static_cast<uint64_t>(p[i] == SOURCE_LF) << i;
    return bits;
#endif
}

void count_line_feeds(SourceLines& lines, uint32_t source_size, SourcePageBytes page_bytes) {
    constexpr uint32_t PAGE = 16384;
    size_t blocks = (static_cast<size_t>(source_size) + 63) / 64;
    lines.line_feeds.assign(blocks, 0);
    // The extra last entry holds the total, which answers positions past the last block; an empty
    // source still has its 0.
    lines.line_feeds_before.assign(blocks + 1, 0);
    for (uint32_t base = 0; base < source_size; base += PAGE) {
        const uint8_t* page = page_bytes(base / PAGE);
        uint32_t n = source_size - base < PAGE ? source_size - base : PAGE;
        for (uint32_t at = 0; at < n; at += 64) {
            // A short tail still loads 64 bytes, but stays inside the page since 16384 is a
            // multiple of 64.
            uint64_t bits = lf_bits_of_64(page + at);
            if (n - at < 64) bits &= (uint64_t{1} << (n - at)) - 1;  // nothing past the source's end
            lines.line_feeds[(base + at) / 64] = bits;
        }
    }
    for (size_t b = 0; b < blocks; b++)
        lines.line_feeds_before[b + 1] = lines.line_feeds_before[b] + static_cast<uint32_t>(std::popcount(lines.line_feeds[b]));
    lines.known = true;
}

}  // namespace

uint32_t source_line_of(SourceLines& lines, uint32_t source_size, SourcePageBytes page_bytes, uint32_t pos) {
    if (!lines.known) count_line_feeds(lines, source_size, page_bytes);
    size_t block = pos / 64;
    if (block >= lines.line_feeds.size()) return lines.line_feeds_before.back() + 1;
    // An LF belongs to the line it ends: pos 70 keeps bits 0 to 5 of block 1, leaving out an LF at
    // 70 itself.
    uint64_t below = lines.line_feeds[block] & ((uint64_t{1} << (pos % 64)) - 1);
    return lines.line_feeds_before[block] + static_cast<uint32_t>(std::popcount(below)) + 1;
}
