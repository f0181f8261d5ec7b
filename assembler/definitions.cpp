// The definitions pass: every word of the source is read with its own word
// rule, so that EQU and DW are found wherever they stand; the code pass
// starts behind the last definition.
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

#include "source_reader.h"

namespace {

// The definitions pass counts lines from the start of the file for its
// messages.
uint8_t defs_char() {
    uint8_t c = next_char();
    if (c == LF) assembler.line_counter++;
    return c;
}

// How many bytes from pos on may be read in place (page_in_place), 0 when
// none may.
uint32_t run_in_place(uint32_t pos) {
    uint32_t stop;
    return page_in_place(pos, &stop) ? stop - pos : 0;
}

// A run of non-blank bytes, at most 32, read through next_char; returns its
// length.
int read_defs_word(char* word) {
    uint32_t pos = assembler.source_pos;
    assembler.statement_pos = pos;  // the line of any problem with this word
    int n = 0;
    while (n < WORD_MAX) {
        uint8_t c = defs_char();
        if (c <= 0x20) break;
        word[n++] = static_cast<char>(c);
        if (assembler.end_of_source) break;
    }
    word[n] = 0;
    return n;
}

// Skips blanks and reads the word after them, as the pass reads each word
// (a byte read that notes the source's end ends the pass); returns its
// length, or -1 when the pass ends first. Where the page allows, the blanks
// and the word are read in place. *view is where the word's bytes may be
// looked at: in the page, or in word (whose NUL only word has).
[[gnu::always_inline]] inline int next_defs_word(char* word, const char** view) {
    *view = word;
    uint32_t pos = assembler.source_pos, stop;
    if (assembler.cr_presented && pos + 1 < assembler.source_size && !assembler.general_only) {
        // The CR of a lone LF was handed out: the LF itself is read next.
        assembler.cr_presented = false;
        assembler.line_counter++;
        assembler.source_pos = ++pos;
        assembler.end_of_source = false;
    }
    if (const uint8_t* page = page_in_place(pos, &stop)) {
        uint32_t lines = 0;
        while (pos < stop && page[pos & 0x3FFF] <= 0x20) lines += page[pos++ & 0x3FFF] == LF;
        assembler.line_counter += lines;
        assembler.source_pos = pos;
        assembler.end_of_source = false;
        if (pos < stop) {
            // The word, when it ends in place: found by its blank and copied
            // whole (the 32 bytes looked at lie in the page or its slack).
            const uint8_t* p = page + (pos & 0x3FFF);
            uint32_t n = static_cast<uint32_t>(std::countr_zero(uint64_t{blank_bits32(p)} | uint64_t{1} << 32));
            uint32_t run = stop - pos;
            if (n < run || (n == static_cast<uint32_t>(WORD_MAX) && run == n)) {
                assembler.statement_pos = pos;
                std::memcpy(word, p, WORD_MAX);
                word[n] = 0;
                // The pass's checks read the word where it lies: reading
                // the copy just made waited on its stores (a sixth of the
                // pass's perf samples sat on that read).
                *view = reinterpret_cast<const char*>(p);
                if (n == static_cast<uint32_t>(WORD_MAX)) {
                    assembler.source_pos = pos + n;  // the next byte begins the next word
                } else if (p[n] == LF) {
                    present_cr_at(pos + n);  // a lone LF ends the word as its CR; the LF is read next
                } else {
                    assembler.source_pos = pos + n + 1;
                }
                return static_cast<int>(n);
            }
            return read_defs_word(word);
        }
    }
    for (;;) {
        if (at_source_end()) return -1;
        uint8_t c = defs_char();
        if (assembler.end_of_source) return -1;
        if (c > 0x20) {
            step_back();
            return read_defs_word(word);
        }
    }
}

// The rest of a comment: bytes up to and including the next LF, but at
// most 1024 reads (a lone LF takes two: its CR, then itself).
void skip_defs_comment() {
    uint32_t pos = assembler.source_pos;
    uint32_t run = run_in_place(pos);
    if (run > 0) {
        const uint8_t* p = assembler.source_page_bytes + (pos & 0x3FFF);
        // The first LF of the run, 16 bytes a step (the page's slack may be
        // read): most comments end within the first step, which memchr's
        // call and set-up would cost more than.
        uint32_t at = run;
        for (uint32_t i = 0; i < run; i += 16) {
            if (uint32_t lfs = lf_bits(p + i)) {
                at = i + static_cast<uint32_t>(std::countr_zero(lfs));
                break;
            }
        }
        if (at < run) {
            // The byte before the LF decides whether it is lone; before the
            // page's first byte it is not at hand.
            if (at > 0 || (pos & 0x3FFF) > 0) {
                uint32_t reads = at + 1 + (p[static_cast<int32_t>(at) - 1] != CR ? 1 : 0);
                if (reads <= 1024) {
                    assembler.source_pos = pos + at + 1;
                    assembler.line_counter++;
                    assembler.end_of_source = false;
                    return;
                }
            }
        }
    }
    for (int n = 0; n < 1024 && !at_source_end(); n++) {
        if (defs_char() == LF) break;
    }
}

// 1 for DW, 2 for EQU, in any case; 0 for any other word.
int keyword_of(const char* word, size_t n) {
    if (n == 2) return (word[0] | 0x20) == 'd' && (word[1] | 0x20) == 'w' ? 1 : 0;
    if (n == 3) return (word[0] | 0x20) == 'e' && (word[1] | 0x20) == 'q' && (word[2] | 0x20) == 'u' ? 2 : 0;
    return 0;
}

}  // namespace

namespace {

// The code starts behind the last definition, so a statement standing
// before it is silently never assembled. Words that are no part of a
// definition are followed through the pass; the first one that lies before
// the last definition draws one warning. A word is a run of the source's
// own bytes, so its place and length tell it.
struct StrayWord {
    bool pending = false;  // the last plain word, unless an EQU names it next
    uint32_t pending_pos = 0;
    int pending_length = 0;
    bool found = false;  // the first plain word that is no equate's name
    uint32_t pos = 0;
    int length = 0;

    void settle() {
        if (pending && !found) {
            found = true;
            pos = pending_pos;
            length = pending_length;
        }
        pending = false;
    }
    void plain(uint32_t at, int n) {
        settle();
        pending = true;
        pending_pos = at;
        pending_length = n;
    }
};

void warn_stray_word(StrayWord& stray) {
    stray.settle();
    if (!stray.found || stray.pos >= assembler.defs_end) return;
    char text[WORD_MAX + 1];
    for (int i = 0; i < stray.length; i++) {
        uint32_t at = stray.pos + static_cast<uint32_t>(i);
        take_source_page(at);
        text[i] = static_cast<char>(assembler.source_page_bytes[at & 0x3FFF]);
    }
    text[stray.length] = 0;
    // Messages of this pass count lines from the start of the file.
    uint32_t saved_line = assembler.line_counter, saved_pos = assembler.statement_pos;
    assembler.line_counter = file_line(stray.pos);
    assembler.statement_pos = stray.pos;
    char explanation[160];
    std::snprintf(explanation, sizeof explanation,
                  "'%s' stands before the last EQU or DW definition and is never assembled; put definitions first",
                  text);
    asm_warning("Never assembled", text, explanation);
    assembler.line_counter = saved_line;
    assembler.statement_pos = saved_pos;
}

}  // namespace

void definitions_pass() {
    set_source_pos(0);
    assembler.line_counter = 1;
    // The word before the current one names an equate: the two take turns
    // in two buffers instead of being copied.
    char buffers[2][WORD_MAX + 1] = {};
    char* previous = buffers[0];
    char* word = buffers[1];
    StrayWord stray;
    for (;;) {
        const char* view;
        int n = next_defs_word(word, &view);
        if (n < 0) break;
        if (view[0] == ';') {
            skip_defs_comment();
            continue;
        }
        uint32_t word_pos = assembler.statement_pos;
        int as_written = n;
        if (may_name_equate(view, static_cast<size_t>(n))) {
            size_t length = static_cast<size_t>(n);
            substitute_equates(word, &length);
            n = static_cast<int>(length);
            view = word;
        }
        int keyword = keyword_of(view, static_cast<size_t>(n));
        if (keyword == 1) {  // DW
            stray.settle();
            if (next_defs_word(word, &view) < 0) break;
            std::memcpy(assembler.statement_word, word, WORD_MAX + 1);
            add_var(word, assembler.code_pos);
            emit_word(0x0000ABCD);
            assembler.defs_end = assembler.source_pos;
        } else if (keyword == 2) {  // EQU
            stray.pending = false;  // the word before names the equate
            if (next_defs_word(word, &view) < 0) break;
            if (previous[0] == 0)
                asm_error("Missing name", "EQU");
            else
                add_equate(previous, word);
            assembler.defs_end = assembler.source_pos;
        } else {
            stray.plain(word_pos, as_written);
        }
        std::swap(previous, word);
    }
    warn_stray_word(stray);
}

