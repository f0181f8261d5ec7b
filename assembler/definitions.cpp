// Equates and data words (the definitions pass), variables, the directives
// and the variable access pseudo-instructions MOVE and MOVEA.
#include <cstdio>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "asm_state.h"

namespace {

// The definitions pass counts lines from the start of the file for its
// messages.
uint8_t defs_char() {
    uint8_t c = next_char();
    if (c == LF) as.line_counter++;
    return c;
}

// How far from pos the bytes of the shown source page read as themselves:
// up to the page's end, but short of the source's last byte, whose reading
// notes the end (and none while a lone LF's CR is handed out). 0 when the
// page of pos is not shown.
uint32_t shown_run(uint32_t pos) {
    if (as.cr_presented || pos + 1 >= as.source_size || !source_page_held(pos))
        return 0;
    uint32_t run = EMS_PAGE_SIZE - (pos & 0x3FFF);
    return run < as.source_size - 1 - pos ? run : as.source_size - 1 - pos;
}

// The number of bits set in 16 bits (without a library call where the
// processor has no instruction for it).
constexpr std::array<uint8_t, 256> BYTE_BITS = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; i++) t[i] = static_cast<uint8_t>((i & 1) + t[i >> 1]);
    return t;
}();
inline uint32_t bits_set(uint32_t bits16) { return BYTE_BITS[bits16 & 0xFF] + BYTE_BITS[(bits16 >> 8) & 0xFF]; }

// A run of non-blank bytes, at most 32; returns its length.
int read_defs_word(char* word) {
    uint32_t pos = as.source_pos;
    as.statement_pos = pos;  // the line of any problem with this word
    // Within the shown page a word is copied whole and its end found in one
    // scan. The bytes looked at (32) lie in the page or its slack.
    uint32_t run = shown_run(pos);
    if (run > 0) {
        const uint8_t* p = as.source_page_bytes + (pos & 0x3FFF);
        uint32_t blanks = blank_bits(p);
        uint32_t n = blanks != 0 ? static_cast<uint32_t>(std::countr_zero(blanks))
                                 : 16 + static_cast<uint32_t>(std::countr_zero(blank_bits(p + 16) | 0x10000u));
        if (n < run || (n == static_cast<uint32_t>(WORD_MAX) && run == n)) {
            std::memcpy(word, p, WORD_MAX);
            word[n] = 0;
            if (n == static_cast<uint32_t>(WORD_MAX)) {
                as.source_pos = pos + n;  // the next byte begins the next word
            } else if (p[n] == LF) {
                // A lone LF ends the word as its CR: the LF is read next.
                as.source_pos = pos + n;
                as.cr_presented = true;
            } else {
                as.source_pos = pos + n + 1;
            }
            as.end_of_source = false;
            return static_cast<int>(n);
        }
    }
    int n = take_word_bytes(word, 0, [](uint8_t c) { return c > 0x20; });
    while (n < WORD_MAX) {
        uint8_t c = defs_char();
        if (c <= 0x20) break;
        word[n++] = static_cast<char>(c);
        if (as.end_of_source) break;
    }
    word[n] = 0;
    return n;
}

// Steps o over the blanks in front of limit, 16 bytes a step, adding their
// line feeds to lines; true when it stops at a non-blank byte.
inline bool skip_blank_run(const uint8_t* w, uint32_t& o, uint32_t limit, uint32_t& lines) {
    for (;;) {
        uint32_t left = limit - o;
        uint32_t valid = left < 16 ? (1u << left) - 1 : 0xFFFFu;
        uint32_t words = ~blank_bits(w + o) & valid;
        uint32_t lfs = lf_bits(w + o) & valid;
        if (words != 0) {
            uint32_t k = static_cast<uint32_t>(std::countr_zero(words));
            lines += bits_set(lfs & ((1u << k) - 1));
            o += k;
            return true;
        }
        lines += bits_set(lfs);
        if (left <= 16) {
            o = limit;
            return false;
        }
        o += 16;
    }
}

// Steps over the blanks of the shown page, counting its line feeds; true
// when it stops at a non-blank byte that reads as itself.
bool skip_shown_blanks() {
    uint32_t pos = as.source_pos;
    if (as.cr_presented && pos + 1 < as.source_size) {
        // The CR of a lone LF was handed out: the LF itself comes next.
        as.cr_presented = false;
        as.line_counter++;
        as.end_of_source = false;
        as.source_pos = ++pos;
    }
    uint32_t run = shown_run(pos);
    if (run == 0) return false;
    uint32_t o = pos & 0x3FFF, lines = 0;
    bool at_word = skip_blank_run(as.source_page_bytes, o, o + run, lines);
    as.line_counter += lines;
    as.source_pos = (pos & ~0x3FFFu) + o;
    as.end_of_source = false;
    return at_word;
}

// Skips blanks before a definition's name or text; false when the source
// ends first.
bool skip_defs_blanks() {
    if (skip_shown_blanks()) return true;
    for (;;) {
        if (at_source_end()) return false;
        uint8_t c = defs_char();
        if (as.end_of_source) return false;
        if (c > 0x20) {
            step_back();
            return true;
        }
    }
}

// The rest of a comment: bytes up to and including the next LF, but at
// most 1024 reads (a lone LF takes two: its CR, then itself).
void skip_defs_comment() {
    uint32_t pos = as.source_pos;
    uint32_t run = shown_run(pos);
    if (run > 0) {
        const uint8_t* p = as.source_page_bytes + (pos & 0x3FFF);
        const void* found = std::memchr(p, LF, run);
        if (found) {
            uint32_t at = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - p);
            // The byte before the LF decides whether it is lone; before the
            // page's first byte it is not at hand.
            if (at > 0 || (pos & 0x3FFF) > 0) {
                uint32_t reads = at + 1 + (p[static_cast<int32_t>(at) - 1] != CR ? 1 : 0);
                if (reads <= 1024) {
                    as.source_pos = pos + at + 1;
                    as.line_counter++;
                    as.end_of_source = false;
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

void mark_equate_shape(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(WORD_MAX)) return;
    ix.equate_shape[name.size()][static_cast<uint8_t>(name.front())] |= 1;
    ix.equate_shape[name.size()][static_cast<uint8_t>(name.back())] |= 2;
}

// The text of the last operand read, if that operand was a quoted string.
const char* last_string_operand() {
    if (as.operand_count == 0) return nullptr;
    int k = as.operand_count - 1;
    return as.operand_is_string[k] ? as.operand_text[k] : nullptr;
}

size_t text_length(const char* text) { return strnlen(text, STRING_MAX); }

}  // namespace

void add_equate(const char* name, const char* text) {
    size_t name_length = strnlen(name, EQUATE_FIELD), text_length = strnlen(text, EQUATE_FIELD);
    uint8_t rec[64] = {};
    std::memcpy(rec, name, name_length);
    std::memcpy(rec + EQUATE_FIELD, text, text_length);
    if (!table_append(T_EQUATES, rec)) return;
    uint32_t n = static_cast<uint32_t>(ix.equate_text.size());
    std::string_view key(name, name_length);
    if (!name_index_add(ix.equates, key, n)) return;
    mark_equate_shape(key);
    std::array<char, EQUATE_FIELD + 1> t{};
    std::memcpy(t.data(), text, text_length);
    ix.equate_text.push_back(t);
    ix.chain_end.push_back(0);
    ix.chain_stamp.push_back(0);
    ix.visit_stamp.push_back(0);
    ix.loop_reported.push_back(0);
    ix.generation++;  // a new name can extend any chain
}

bool find_equate(const char* word, char text[WORD_MAX + 1]) {
    const uint32_t* n = name_index_find(ix.equates, std::string_view(word));
    if (!n) return false;
    std::memcpy(text, ix.equate_text[*n].data(), EQUATE_FIELD + 1);
    return true;
}

void add_var(const char* name, uint32_t value) { add_symbol(T_VARS, name, value); }

void add_seek(const char* name) { add_symbol(T_SEEKS, name, next_word_pos()); }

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
    if (!stray.found || stray.pos >= as.defs_end) return;
    char text[WORD_MAX + 1];
    for (int i = 0; i < stray.length; i++) {
        uint32_t at = stray.pos + static_cast<uint32_t>(i);
        take_source_page(at);
        text[i] = static_cast<char>(as.source_page_bytes[at & 0x3FFF]);
    }
    text[stray.length] = 0;
    // Messages of this pass count lines from the start of the file.
    uint32_t saved_line = as.line_counter, saved_pos = as.statement_pos;
    as.line_counter = file_line(stray.pos);
    as.statement_pos = stray.pos;
    char explanation[160];
    std::snprintf(explanation, sizeof explanation,
                  "'%s' stands before the last EQU or DW definition and is never assembled; put definitions first",
                  text);
    asm_warning("Never assembled", text, explanation);
    as.line_counter = saved_line;
    as.statement_pos = saved_pos;
}

// Bits set in a 64-bit word, without a library call where the processor
// has no instruction for it.
inline uint32_t bits_set64(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((x * 0x0101010101010101u) >> 56);
}

// The bits of the bytes from..to-1 (to at most 64).
inline uint64_t bit_range(uint32_t from, uint32_t to) {
    uint64_t below_to = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return below_to & ~((uint64_t{1} << from) - 1);
}

// Steps o over the plain words (no keyword, no equate's shape, under 32
// bytes), comments and blanks before limit that lie whole in the 64 bytes
// from o, adding their line feeds to lines, and on to the next 64 bytes:
// the same steps as scan_shown_words takes one word at a time, with the
// ends of all words of the 64 bytes found at once. Stops at any other word,
// or where one goes on past the 64 bytes it began in and cannot be taken
// from a fresh look at it; scan_shown_words takes it from there.
inline uint32_t skim_plain_words(const uint8_t* w, uint32_t o, uint32_t limit, uint32_t& lines, bool& read_any,
                                 uint32_t& word_at, uint32_t& plain_at, uint32_t& plain_length) {
    for (;;) {
        uint32_t left = limit - o;
        if (left == 0) return o;
        const uint8_t* b = w + o;  // 64 bytes readable with the page's slack
        const uint32_t view = left < 64 ? left : 64;
        const uint64_t valid = bit_range(0, view);
        const uint64_t blank = (static_cast<uint64_t>(blank_bits(b)) | static_cast<uint64_t>(blank_bits(b + 16)) << 16 |
                                static_cast<uint64_t>(blank_bits(b + 32)) << 32 |
                                static_cast<uint64_t>(blank_bits(b + 48)) << 48) &
                               valid;
        const uint64_t lfs = (static_cast<uint64_t>(lf_bits(b)) | static_cast<uint64_t>(lf_bits(b + 16)) << 16 |
                              static_cast<uint64_t>(lf_bits(b + 32)) << 32 | static_cast<uint64_t>(lf_bits(b + 48)) << 48) &
                             valid;
        const uint64_t words = ~blank & valid;
        uint64_t starts = words & ~(words << 1);  // a byte at o begins a word, whatever stands before it
        uint32_t stopped = view;  // where a word that is not taken here begins
        bool goes_on = false;     // that word goes on past the 64 bytes
        uint64_t semis = 0, d_or_e = 0;  // the bytes ";", and "d" or "e" in either case
        for (int i = 0; i < 4; i++) {
            semis |= static_cast<uint64_t>(equal_bits(b + 16 * i, ';')) << (16 * i);
            d_or_e |= static_cast<uint64_t>(equal_bits_folded(b + 16 * i, 'd') | equal_bits_folded(b + 16 * i, 'e'))
                      << (16 * i);
        }
        semis &= starts;  // comments begin where words do
        // Without equates, 64 bytes of words that no comment, keyword or
        // overlong word is among are taken at once: only the last of them
        // is kept, as the word-by-word steps below would leave it.
        if (starts != 0 && ix.equate_text.empty() && (starts & (semis | d_or_e)) == 0) {
            // A word of 32 bytes or more: a run of 32 word bits.
            uint64_t run = words;
            for (int k = 1; k < 32; k <<= 1) run &= run >> k;
            const uint64_t ends = blank & (words << 1);  // the blank right after each word
            if (run == 0 && ends != 0) {
                uint32_t last_end = 63 - static_cast<uint32_t>(std::countl_zero(ends));
                uint32_t last_start = 63 - static_cast<uint32_t>(std::countl_zero(starts & bit_range(0, last_end)));
                uint64_t after = starts & ~bit_range(0, last_end);
                if (after != 0) {  // a word begun after the last end goes on past the 64 bytes
                    stopped = static_cast<uint32_t>(std::countr_zero(after));
                    goes_on = true;
                }
                plain_at = word_at = o + last_start;
                plain_length = last_end - last_start;
                read_any = true;
                starts = 0;
            }
        }
        if (starts != 0) {
            // Word by word, as read one after another: a comment runs from
            // its ";" to its LF and hides the words in it; each other word
            // ends at the next of the blanks that end words, so the words
            // and their ends are taken in step, the two lowest bits each
            // time, rather than each end looked for from its word's start.
            uint64_t inside = 0;  // the bytes of comments after their ";", up to and with the LF
            uint32_t limit = view;
            bool open_comment = false;  // the comment at limit goes on past the 64 bytes
            for (uint64_t left = semis; left != 0;) {
                uint32_t c = static_cast<uint32_t>(std::countr_zero(left));
                uint64_t lf = lfs & (~uint64_t{0} << c);
                if (lf == 0) {
                    limit = c;
                    open_comment = true;
                    break;
                }
                uint32_t l = static_cast<uint32_t>(std::countr_zero(lf));
                inside |= bit_range(c + 1, l + 1);
                left &= ~bit_range(0, l + 1);
            }
            const uint64_t before = bit_range(0, limit);
            uint64_t word_starts = starts & ~semis & ~inside & before;
            uint64_t word_ends = blank & (words << 1) & ~inside & before;
            stopped = limit;
            goes_on = open_comment;
            uint32_t last = 64, last_length = 0;
            while (word_starts != 0) {
                uint32_t s = static_cast<uint32_t>(std::countr_zero(word_starts));
                if (word_ends == 0) {  // the word goes on past the 64 bytes
                    stopped = s;
                    goes_on = true;
                    break;
                }
                uint32_t n = static_cast<uint32_t>(std::countr_zero(word_ends)) - s;
                const char* text = reinterpret_cast<const char*>(b + s);
                if (n >= static_cast<uint32_t>(WORD_MAX) || keyword_of(text, n) != 0 || may_name_equate(text, n)) {
                    stopped = s;
                    goes_on = false;
                    break;
                }
                last = s;
                last_length = n;
                word_starts &= word_starts - 1;
                word_ends &= word_ends - 1;
            }
            if (last != 64) {
                plain_at = o + last;
                plain_length = last_length;
            }
            // The last word or comment taken.
            if (uint64_t taken = starts & ~inside & bit_range(0, stopped); taken != 0) {
                word_at = o + 63 - static_cast<uint32_t>(std::countl_zero(taken));
                read_any = true;
            }
        }
        // Every line feed of the bytes taken is counted once.
        lines += bits_set64(lfs & bit_range(0, stopped));
        o += stopped;
        if (stopped == view) continue;  // the rest of the 64 bytes is blank
        if (!goes_on || stopped == 0) return o;
    }
}

// Plain words and comments that lie whole in the shown page, one after
// another, with the position and the line count kept in locals: nothing
// the pass reports depends on them until a word needs a closer look. True
// when such a word (a keyword, or maybe an equate's name) was read, as
// read_defs_word would, its length in *length; false when the byte loop is
// to go on at source_pos (the page's edge, the source's last byte, a
// comment of more than 1024 reads).
bool scan_shown_words(char* word, char* previous, StrayWord& stray, int* length) {
    uint32_t pos = as.source_pos;
    uint32_t lines = 0;
    if (as.cr_presented) {
        if (pos + 1 >= as.source_size) return false;
        // The CR of a lone LF was handed out: the LF itself comes next.
        as.cr_presented = false;
        lines = 1;
        pos++;
    }
    uint32_t run = shown_run(pos);
    const uint8_t* w = as.source_page_bytes;
    uint32_t page = pos & ~0x3FFFu;
    uint32_t o = pos & 0x3FFF, limit = o + run;
    bool read_any = false;
    uint32_t word_at = 0;
    bool found = false, comment_left = false;
    // The last plain word becomes the previous word once, on the way out.
    uint32_t plain_at = 0, plain_length = 0;
    while (run > 0) {
        // Once the first plain word is known, plain words need no more than
        // their place: most of a source is taken 64 bytes at a time.
        if (stray.found) o = skim_plain_words(w, o, limit, lines, read_any, word_at, plain_at, plain_length);
        // Most words follow their blank directly, or a line end and a blank
        // or two: a few bytes are looked at one by one first.
        bool at_word = o < limit && w[o] > 0x20;
        if (!at_word) {
            for (uint32_t stop = o + 4 < limit ? o + 4 : limit; o < stop; o++) {
                if (w[o] > 0x20) {
                    at_word = true;
                    break;
                }
                lines += w[o] == LF;
            }
            if (!at_word && o < limit) at_word = skip_blank_run(w, o, limit, lines);
            if (!at_word) break;
        }
        // The word: up to its blank or 32 bytes, both inside the run, else
        // it is left to read_defs_word.
        const uint8_t* q = w + o;
        uint32_t blanks = blank_bits(q);
        uint32_t n = blanks != 0 ? static_cast<uint32_t>(std::countr_zero(blanks))
                                 : 16 + static_cast<uint32_t>(std::countr_zero(blank_bits(q + 16) | 0x10000u));
        uint32_t room = limit - o;
        if (!(n < room || (n == static_cast<uint32_t>(WORD_MAX) && room == n))) break;
        read_any = true;
        word_at = o;
        // Past the word: a lone LF ends it as its CR, the LF read next.
        uint32_t after = n == static_cast<uint32_t>(WORD_MAX) ? o + n : q[n] == LF ? o + n : o + n + 1;
        bool lone_end = n < static_cast<uint32_t>(WORD_MAX) && q[n] == LF;
        if (q[0] == ';') {
            if (lone_end) {  // the LF read as itself ends the comment
                lines++;
                o = after + 1;
                continue;
            }
            // Up to the next LF, if 1024 reads reach it (a lone LF takes
            // two: its CR, then itself).
            // Short comments end within 16 bytes; longer ones are searched.
            uint32_t left = limit - after;
            uint32_t near = lf_bits(w + after) & (left < 16 ? (1u << left) - 1 : 0xFFFFu);
            const void* lf = near != 0 ? w + after + std::countr_zero(near) : std::memchr(w + after, LF, left);
            uint32_t j = lf ? static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - w) : limit;
            if (lf) {
                uint32_t reads = j - after + 1 + (w[j - 1] != CR ? 1 : 0);
                // 1024 reads end on the CR of a lone LF: the LF is read next.
                if (reads <= 1025) {
                    lines++;
                    o = j + 1;
                    continue;
                }
            }
            if (j - after >= 1024) {  // 1024 bytes, none of them an LF
                o = after + 1024;
                continue;
            }
            o = after;  // the rest is left to skip_defs_comment below
            comment_left = true;
            break;
        }
        const char* text = reinterpret_cast<const char*>(q);
        if (keyword_of(text, n) != 0 || may_name_equate(text, n)) {
            std::memcpy(word, q, WORD_MAX);
            word[n] = 0;
            *length = static_cast<int>(n);
            o = after;
            as.cr_presented = lone_end;
            found = true;
            break;
        }
        if (!stray.found) stray.plain(page + o, static_cast<int>(n));  // only the first one is reported
        plain_at = o;
        plain_length = n;
        o = lone_end ? after + 1 : after;
        lines += lone_end ? 1 : 0;
    }
    if (plain_length > 0) {
        std::memcpy(previous, w + plain_at, WORD_MAX);
        previous[plain_length] = 0;
    }
    as.source_pos = page + o;
    as.line_counter += lines;
    as.end_of_source = false;
    if (read_any) as.statement_pos = page + word_at;
    if (comment_left) skip_defs_comment();
    return found;
}

}  // namespace

void definitions_pass() {
    set_source_pos(0);
    as.line_counter = 1;
    // The word before the current one names an equate: the two take turns
    // in two buffers instead of being copied.
    char buffers[2][WORD_MAX + 1] = {};
    char* previous = buffers[0];
    char* word = buffers[1];
    StrayWord stray;
    for (;;) {
        int n;
        if (!scan_shown_words(word, previous, stray, &n)) {
            if (at_source_end()) break;
            uint8_t c = defs_char();
            if (as.end_of_source) break;
            if (c <= 0x20) continue;
            step_back();
            n = read_defs_word(word);
            if (word[0] == ';') {
                skip_defs_comment();
                continue;
            }
        }
        uint32_t word_pos = as.statement_pos;
        int as_written = n;
        if (may_name_equate(word, static_cast<size_t>(n))) {
            substitute_equates(word);
            n = static_cast<int>(std::strlen(word));
        }
        int keyword = keyword_of(word, static_cast<size_t>(n));
        if (keyword == 1) {  // DW
            stray.settle();
            if (!skip_defs_blanks()) break;
            read_defs_word(word);
            std::memcpy(as.statement_word, word, WORD_MAX + 1);
            add_var(word, as.code_pos);
            emit_word(0x0000ABCD);
            as.defs_end = as.source_pos;
        } else if (keyword == 2) {  // EQU
            stray.pending = false;  // the word before names the equate
            if (!skip_defs_blanks()) break;
            read_defs_word(word);
            if (previous[0] == 0)
                asm_error("Missing name", "EQU");
            else
                add_equate(previous, word);
            as.defs_end = as.source_pos;
        } else {
            stray.plain(word_pos, as_written);
        }
        std::swap(previous, word);
    }
    warn_stray_word(stray);
}

void include_file(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        asm_error("Can't open file", path);
        return;
    }
    bool seen = false;
    for (const std::string& name : ix.included_files) seen = seen || name == path;
    if (!seen) ix.included_files.push_back(path);
    uint8_t buf[16384];
    size_t n;
    while (!as.code_full && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n && !as.code_full; i++) emit_byte(buf[i]);
    if (std::ferror(f)) asm_error("Can't read file", path);
    std::fclose(f);
}

void run_directive() {
    switch (as.entry->value) {
    case 0:  // .BYTE
    case 5:  // .STRING
        for (int k = 0; k < as.operand_count; k++) {
            const char* t = as.operand_text[k];
            size_t n = text_length(t);
            for (size_t i = 0; i < n; i++) emit_byte(static_cast<uint8_t>(t[i]));
            if (as.entry->value == 5) emit_byte(0);
        }
        break;
    case 1: as.object_kind = 'S'; break;  // .SUB
    case 2: as.object_kind = 'M'; break;  // .MAIN
    case 3:                                // .FILE
    case 4: {                              // .TAG
        const char* t = last_string_operand();
        if (!t) {
            asm_error("Missing quoted string", as.statement_word);
            break;
        }
        char text[STRING_MAX + 1];
        std::memcpy(text, t, text_length(t));
        text[text_length(t)] = 0;
        if (as.entry->value == 3)
            include_file(text);
        else if (text[0] == 0)  // an object file holds no empty names
            asm_error("Missing name", as.statement_word);
        else
            add_var(text, as.code_pos);
        break;
    }
    default: break;
    }
}

void encode_move() {
    if (as.move_names == 0) asm_error("Missing variable name", as.statement_word);
    // Without a register the name's own operand value would pick register 1.
    else if (as.move_names == 1 && as.move_registers == 0) asm_error("Missing register", as.statement_word);
    if (as.entry->value == 1) {  // MOVEA: operand 0 is the register
        uint32_t r = as.operand_value[0];
        emit_word(0x3C0015E9u + (r << 16));
        emit_word(0x240000FFu + (r << 21) + (r << 16));
        return;
    }
    uint32_t r = as.operand_value[as.move_register_pos];
    emit_word(0x3C0115E9u);
    emit_word((as.move_register_pos == 0 ? 0x8C2000FFu : 0xAC2000FFu) + (r << 16));
}
