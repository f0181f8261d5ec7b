// What the assembler and the compiler share about reading a source from its
// store: a lone LF (one with no CR right before it) reads as CR, then LF, so
// that sources with LF and with CR LF line ends read alike; and the line of
// a source position, which problem lines name.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint8_t SOURCE_CR = 0x0D;
constexpr uint8_t SOURCE_LF = 0x0A;

// Whether a byte of the source reads as CR before it is read itself: an LF
// at the source's first byte, or behind any byte but CR.
inline bool lone_line_feed(uint8_t byte, bool first_byte, uint8_t byte_before) {
    return byte == SOURCE_LF && (first_byte || byte_before != SOURCE_CR);
}

// Reads the character at pos, which lies inside the source, under that rule:
// a lone LF whose CR has not been handed out yet (*cr_presented false) reads
// as CR and stays to be read again; any other byte reads as itself and is
// passed (*passed). byte_at(p) gives the source's byte p; the byte before an
// LF is asked for only then. What a read past the end gives is each
// language's own, so the caller handles it.
template <typename ByteAt>
inline uint8_t read_source_char(ByteAt byte_at, uint32_t pos, bool* cr_presented, bool* passed) {
    uint8_t byte = byte_at(pos);
    if (byte == SOURCE_LF && !*cr_presented && lone_line_feed(byte, pos == 0, pos == 0 ? 0 : byte_at(pos - 1))) {
        *cr_presented = true;
        *passed = false;
        return SOURCE_CR;
    }
    *cr_presented = false;
    *passed = true;
    return byte;
}

// The LF bytes of a source, one bit for each byte of a 64-byte block, and
// how many LFs stand before each block. Built the first time a line is asked
// for, so that a run without problems never pays for it.
struct SourceLines {
    std::vector<uint64_t> line_feeds;
    std::vector<uint32_t> line_feeds_before;
    bool known = false;
};

// Forgets the source (a new one is counted on the next question).
void source_lines_reset(SourceLines& lines);

// The bytes of source page `page` (16 KiB each), from the tool that keeps
// the source; the slack behind every page may be read.
using SourcePageBytes = const uint8_t* (*)(uint32_t page);

// The line (from 1) of source position pos: one more than the LFs before it.
// A position at or past the source's end lies on its last line, one more than
// all its LFs.
uint32_t source_line_of(SourceLines& lines, uint32_t source_size, SourcePageBytes page_bytes, uint32_t pos);
