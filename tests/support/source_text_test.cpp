// The line of a source position, counted over pages of 16 KiB in blocks of
// 64 bytes, against a plain count of the LFs before the position; and the
// lone-LF rule.
#include <gtest/gtest.h>

#include <string>

#include "source_text.h"

namespace {

std::string source;  // the source the page function hands out
std::string padded;  // the same, with room behind the last page to read

const uint8_t* page_bytes(uint32_t page) { return reinterpret_cast<const uint8_t*>(padded.data()) + page * 16384; }

uint32_t counted_line(uint32_t pos) {
    uint32_t line = 1;
    for (uint32_t i = 0; i < pos && i < source.size(); i++) line += source[i] == '\n';
    return line;
}

TEST(SourceText, LineOfAPositionCountsTheLineFeedsBeforeIt) {
    // LFs on both sides of the block and page edges, at the first and the
    // last byte, and bytes past the source's end that must not count.
    source.assign(2 * 16384 + 100, 'x');
    for (uint32_t at : {0u, 62u, 63u, 64u, 65u, 16383u, 16384u, 16385u, 2u * 16384 + 99})
        source[at] = '\n';
    padded = source + std::string(16384 + 64, '\n');
    SourceLines lines;
    const uint32_t size = static_cast<uint32_t>(source.size());
    for (uint32_t pos : {0u, 1u, 63u, 64u, 65u, 66u, 16383u, 16384u, 16385u, 16386u, size - 1, size, size + 1, size + 5000})
        EXPECT_EQ(source_line_of(lines, size, page_bytes, pos), counted_line(pos)) << "position " << pos;
    // A new source after a reset is counted again.
    source = "a\nb\n";
    padded = source + std::string(16384 + 64, '\n');
    source_lines_reset(lines);
    EXPECT_EQ(source_line_of(lines, 4, page_bytes, 2), 2u);
    EXPECT_EQ(source_line_of(lines, 4, page_bytes, 4), 3u);
}

TEST(SourceText, AnLfReadsAsCrFirstUnlessACrStandsBeforeIt) {
    EXPECT_TRUE(lone_line_feed('\n', true, 0));
    EXPECT_TRUE(lone_line_feed('\n', false, 'a'));
    EXPECT_TRUE(lone_line_feed('\n', false, '\n'));
    EXPECT_FALSE(lone_line_feed('\n', false, '\r'));
    EXPECT_FALSE(lone_line_feed('\r', false, 'a'));
    EXPECT_FALSE(lone_line_feed('a', true, 0));
}

}  // namespace
