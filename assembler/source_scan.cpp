// Source scanning: bytes out of the source store, statement and operand
// words, equate substitution, numbers, and the code pass's statement loop.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "asm_state.h"
#include "diagnostics.h"

void take_source_page(uint32_t pos) {
    uint16_t page = static_cast<uint16_t>(pos >> 14);
    const uint8_t* bytes = ems_page_view(as.source_handle, page);
    if (!bytes) {
        // Beyond the store: a window shows it, reading as zero.
        ems_map_read(SOURCE_WINDOW, page, as.source_handle);
        bytes = ems_window0;
    }
    as.source_page_bytes = bytes;
    as.source_page_number = page;
}

namespace {

uint8_t source_byte(uint32_t pos) {
    take_source_page(pos);
    return as.source_page_bytes[pos & 0x3FFF];
}

bool is_blank(uint8_t c) { return c <= 0x20; }
bool is_operand_delimiter(uint8_t c) { return is_blank(c) || c == ',' || c == '(' || c == ')'; }

// The shown source page, when it holds pos and next_char would hand out its
// bytes from pos on as themselves (no CR presented for a lone LF): the page,
// and in *stop the end of what may be read straight from it, the page's end
// or the source's last byte, which is left to next_char to note the end.
const uint8_t* shown_bytes(uint32_t pos, uint32_t* stop) {
    if (as.cr_presented || pos + 1 >= as.source_size || !source_page_held(pos))
        return nullptr;
    uint32_t page_end = (pos | 0x3FFF) + 1;
    *stop = page_end < as.source_size - 1 ? page_end : as.source_size - 1;
    return as.source_page_bytes;
}

// Whether the LF at pos of the shown page is a lone one, which reads as CR
// first; -1 when the byte before it lies in another page.
int lone_lf(const uint8_t* page, uint32_t pos) {
    if ((pos & 0x3FFF) == 0) return -1;
    return page[(pos - 1) & 0x3FFF] != CR;
}

// Leaves the source at a lone LF whose CR was handed out, as next_char does.
void present_cr_at(uint32_t pos) {
    as.source_pos = pos;
    as.cr_presented = true;
    as.end_of_source = false;
}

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

// A word as read: its length, whether it ended the line, and its hash for
// the name indexes.
struct WordRead {
    size_t length;
    bool line_end;
    uint32_t hash;
    // Set where the reader saw a word of 1 to 9 decimal digits (or none):
    // its value, as long as no equate replaced it.
    bool decimal;
    uint32_t value;
    // The word's bytes in the shown page, with 8 bytes readable there, when
    // it was read from it whole (an instruction name is looked up 8 bytes at
    // a time, best from bytes not just stored one by one); else null.
    const char* in_page;
};

// Byte classes of the operand reader.
constexpr uint8_t SKIPPED = 1;    // a blank other than CR and LF, or ")": skipped before an operand
constexpr uint8_t DELIMITER = 2;  // ends an operand word: a blank, ",", "(" or ")"
constexpr uint8_t DIGIT = 4;      // "0" to "9"
constexpr std::array<uint8_t, 256> BYTE_CLASS = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c <= 0x20; c++) t[c] = SKIPPED | DELIMITER;
    t[CR] = t[LF] = DELIMITER;
    t[','] = t['('] = DELIMITER;
    t[')'] = SKIPPED | DELIMITER;
    for (int c = '0'; c <= '9'; c++) t[c] = DIGIT;
    return t;
}();

// Reads a word up to a delimiter (consumed, not stored) or 32 bytes; tells
// whether it ended the line. Straight out of the shown page where it can,
// byte by byte through next_char elsewhere.
template <bool (*is_delimiter)(uint8_t)>
WordRead read_word(char* word) {
    uint32_t h = NAME_HASH_START;
    int n = 0;
    uint32_t stop;
    uint32_t pos = as.source_pos;
    if (const uint8_t* page = shown_bytes(pos, &stop)) {
        uint32_t start = pos, limit = stop - pos > WORD_MAX ? pos + WORD_MAX : stop;
        auto whole = [](const uint8_t* page, uint32_t start) {
            return (start & 0x3FFF) + 8 <= EMS_PAGE_SIZE ? reinterpret_cast<const char*>(page + (start & 0x3FFF)) : nullptr;
        };
        for (; pos < limit; pos++) {
            uint8_t c = page[pos & 0x3FFF];
            if (!is_delimiter(c)) {
                word[n++] = static_cast<char>(c);
                h = name_hash_step(h, c);
                continue;
            }
            if (c == LF) {
                int lone = lone_lf(page, pos);
                if (lone < 0) break;
                if (lone) {  // its CR ends the word and the LF stays
                    present_cr_at(pos);
                    word[n] = 0;
                    return {static_cast<size_t>(n), true, h, false, 0, whole(page, start)};
                }
            }
            as.source_pos = pos + 1;
            as.end_of_source = false;
            word[n] = 0;
            return {static_cast<size_t>(n), c == CR, h, false, 0, whole(page, start)};
        }
        if (pos != as.source_pos) {
            as.source_pos = pos;
            as.end_of_source = false;
        }
    }
    bool line_end = false;
    while (n < WORD_MAX) {
        uint8_t c = next_char();
        if (is_delimiter(c)) {
            line_end = c == CR || as.end_of_source;
            break;
        }
        word[n++] = static_cast<char>(c);
        h = name_hash_step(h, c);
        if (as.end_of_source) {
            line_end = true;
            break;
        }
    }
    word[n] = 0;
    return {static_cast<size_t>(n), line_end, h, false, 0, nullptr};
}

// Operand words end at a blank, ",", "(" or ")".
WordRead read_operand_word(char* word) { return read_word<is_operand_delimiter>(word); }

bool starts_register(const char* word) {
    return word[0] == '$' || (word[0] >= '0' && word[0] <= '9');
}

// The value word after an XPROC or XVAR name, from the same line only.
bool read_value_word(char* word) {
    if (as.line_ended) return false;
    for (;;) {
        if (at_source_end()) return false;
        uint8_t c = next_char();
        if (c == CR) {
            as.line_ended = true;
            return false;
        }
        if (c == ';') {
            step_back();
            as.line_ended = true;
            return false;
        }
        if (is_blank(c)) {
            if (as.end_of_source) return false;
            continue;
        }
        step_back();
        break;
    }
    as.line_ended = read_operand_word(word).line_end;
    return true;
}

// The end of a syntax error's line after its line number, HEAD then the
// quoted text: "): 'TEXT'\n" on the console, ": error: syntax error
// 'TEXT'\n" on stderr. TEXT's n bytes are copied as copy bytes (the bytes
// behind them readable, the room there); the end of the line.
template <size_t HEAD>
[[gnu::always_inline]] inline char* quoted_tail(char* p, const char (&head)[HEAD], const uint8_t* text, size_t n,
                                                size_t copy) {
    std::memcpy(p, head, HEAD - 1);
    p += HEAD - 1;
    std::memcpy(p, text, copy);
    p += n;
    p[0] = '\'';
    p[1] = '\n';
    return p + 2;
}

// The problem line of a syntax error whose text, n bytes at first with 32
// readable, is short and printable, as diag_text_joined writes it, put
// together in the stream's buffer with fixed-size copies, "FILE:" made once
// for the source's name. False, with nothing written, for any other.
// The line number of the last syntax error's console line.
DecimalCache console_line;

bool syntax_error_line(const uint8_t* first, size_t n, uint32_t line) {
    if (n > 32 || as.source_name_length > 128) return false;
    if (ix.error_head_of != as.source_name) {
        std::memcpy(ix.error_head, as.source_name, as.source_name_length);
        ix.error_head[as.source_name_length] = ':';
        ix.error_head_length = as.source_name_length + 1;
        ix.error_head_of = as.source_name;
    }
    const char* head = ix.error_head;
    size_t head_length = ix.error_head_length;
    uint32_t control = control_bits(first) | (n > 16 ? control_bits(first + 16) << 16 : 0);
    if (control & (n == 32 ? ~0u : (1u << n) - 1)) return false;
    FILE* f = diag_stream();
    char* room = stream_room(f, 256);
    if (!room) return false;
    std::memcpy(room, head, 32);
    if (head_length > 32) std::memcpy(room + 32, head + 32, sizeof ix.error_head - 32);
    char* p = room + head_length;
    if (line == console_line.value && console_line.length != 0) {  // mostly: the digits just made
        // Field by field: one wide load of fields just stored one by one
        // would wait for the stores to finish.
        diag_last_line.low = console_line.low;
        diag_last_line.high = console_line.high;
        diag_last_line.length = console_line.length;
        diag_last_line.value = console_line.value;
        std::memcpy(p, &console_line.low, 8);
        std::memcpy(p + 8, &console_line.high, 2);
        p += console_line.length;
    } else {
        p = decimal_put(diag_last_line, p, line);
    }
    stream_commit(f, quoted_tail(p, ": error: syntax error '", first, n, 32));
    return true;
}

template <bool INDEX_CURRENT = false>
inline uint32_t unknown_word_length(const uint8_t* page, uint32_t pos, uint32_t stop);

// The statement the code pass comes to after a line end at *at, past up to
// 16 spaces and tabs (*at is moved past them): the length of its word when
// unknown_word_length turns it away, else 0 (another blank, a comment, the
// end of what the page shows before shown_stop, any other word).
template <bool INDEX_CURRENT>
inline uint32_t next_bad_word(const uint8_t* page, uint32_t* at, uint32_t shown_stop) {
    uint32_t pos = *at;
    for (uint32_t blanks = 0; pos < shown_stop && blanks < 16; blanks++, pos++) {
        uint8_t b = page[pos & 0x3FFF];
        if (b != ' ' && b != '\t') break;
    }
    *at = pos;
    if (pos >= shown_stop) return 0;
    uint8_t c = page[pos & 0x3FFF];
    if (c <= 0x20 || c == ';') return 0;
    return unknown_word_length<INDEX_CURRENT>(page, pos, shown_stop);
}

// A run of bad lines after the first, as syntax_error_in_page reports them,
// with what stays the same from line to line asked once: lines of up to 15
// printable bytes in the shown page, each followed (as syntax_error_in_page
// finds it) by a statement whose word unknown_word_length turns away, both
// problem lines put straight in their streams' buffers (one buffer when the
// streams go to one place). The line at *start, whose word of *word_length
// bytes is bad, is reported only when the next one's is too, so the last
// line of the run (and any line it does not take) is left to the general
// way; *start, *word_length, *line and the code pass's line counter are
// then those of that line.
template <bool ONE_STREAM>
void syntax_error_run(const uint8_t* page, uint32_t shown_stop, FILE* err, uint32_t* start,
                      uint32_t* word_length, uint32_t* line) {
    uint32_t s = *start, word = *word_length, file_line_now = *line, counter = as.line_counter;
    char* out = stream_room(stdout, 64);
    char* out_end = stream_room_end(stdout);
    char* diag = ONE_STREAM ? out : stream_room(err, 256);
    char* diag_end = ONE_STREAM ? out_end : stream_room_end(err);
    if (!out || !diag || !instructions_index_current()) return;
    const char* head = ix.error_head;
    const size_t head_length = ix.error_head_length;
    DecimalCache shown = console_line, noted = diag_last_line;
    // The console's line number in registers: its digits (for digits_for),
    // and how many more lines its last digit can count before a carry is
    // left to decimal_put. The file's line moves with it, so it either
    // always equals it or never.
    uint64_t low = 0, unit = 0;
    uint16_t high = 0;
    uint32_t left = 0, length = 0, digits_for = 0;
    bool have_digits = false;
    const bool same_line = file_line_now == counter;
    uint32_t reported = 0;
    // The line ends are found through bit masks over 64 bytes from a base,
    // so that finding where the next line starts takes a few steps rather
    // than a load, a compare and a load again: an LF, or a CR that no LF
    // follows (a line end that starts no new line), among the control
    // bytes; the others are "bad", as are bytes past shown_stop, and left
    // to the general way.
    uint32_t base = s, at_base = 64;  // s - base; 64: masks to be made
    uint64_t lfs = 0, crs = 0, ends = 0, bad = 0;
    for (;;) {
        if (at_base > 64 - 18) {  // room for a line of 15, CR, LF and a byte of the next
            base = s;
            at_base = 0;
            uint32_t valid = shown_stop - base;
            if (shown_stop <= base || valid < 18) break;
            const uint8_t* w = page + (base & 0x3FFF);  // 64 bytes readable with the page's slack
            uint64_t ctrl = 0;
            lfs = crs = 0;
            for (int i = 0; i < 4; i++) {
                ctrl |= uint64_t{control_bits(w + 16 * i)} << (16 * i);
                lfs |= uint64_t{equal_bits(w + 16 * i, LF)} << (16 * i);
                crs |= uint64_t{equal_bits(w + 16 * i, CR)} << (16 * i);
            }
            uint64_t inside = valid >= 64 ? ~uint64_t{0} : (uint64_t{1} << valid) - 1;
            lfs &= inside;
            crs &= inside;
            ends = lfs | (crs & ~(lfs >> 1));
            bad = (ctrl & ~lfs & ~crs) | ~inside;
        }
        uint64_t rest = ends & (~uint64_t{0} << at_base);
        if (rest == 0) break;
        uint32_t e = static_cast<uint32_t>(std::countr_zero(rest));
        uint64_t span = ((uint64_t{1} << e) - 1) & (~uint64_t{0} << at_base);
        if (e == at_base || (bad & span)) break;
        const bool new_line = (lfs >> e) & 1;
        uint32_t n = e - at_base - (new_line && ((crs & span) >> (e - 1)) != 0);
        if (n > 15) break;
        const uint8_t* first = page + (s & 0x3FFF);
        uint32_t at = base + e + 1;
        uint32_t next = next_bad_word<true>(page, &at, shown_stop);
        if (next == 0) break;
        // Each line at most 19 + 10 + 4 + 16 + 2 bytes on the console and
        // 32 + 128 + 10 + 23 + 16 + 2 on stderr, with whole 16- and 32-byte copies.
        char* room_end = ONE_STREAM ? out + 64 + 256 : out + 64;
        if (room_end > out_end || (!ONE_STREAM && diag + 256 > diag_end)) break;
        if (!have_digits || digits_for != counter) {
            if (have_digits && counter == digits_for + 1 && left != 0) {
                low += unit;
                left--;
            } else {
                char digits[16];
                if (have_digits) {  // the digits made last, for decimal_put to count on from
                    shown.low = low;
                    shown.value = digits_for;
                }
                decimal_put(shown, digits, counter);
                low = shown.low;
                high = shown.high;
                length = shown.length;
                left = 0;
                if (length - 1u < 8u) {
                    unit = uint64_t{1} << (8 * (length - 1u));
                    left = '9' - static_cast<uint32_t>((low >> (8 * (length - 1u))) & 0xFF);
                }
                have_digits = true;
            }
            digits_for = counter;
        }
        std::memcpy(out, "Syntax Error (Line ", 19);
        std::memcpy(out + 19, &low, 8);
        std::memcpy(out + 27, &high, 2);
        out = quoted_tail(out + 19 + length, "): '", first, n, 16);
        if (ONE_STREAM) diag = out;
        std::memcpy(diag, head, 32);
        if (head_length > 32) std::memcpy(diag + 32, head + 32, sizeof ix.error_head - 32);
        diag += head_length;
        if (same_line) {
            std::memcpy(diag, &low, 8);
            std::memcpy(diag + 8, &high, 2);
            diag += length;
        } else {
            diag = decimal_put(noted, diag, file_line_now);
        }
        diag = quoted_tail(diag, ": error: syntax error '", first, n, 16);
        if (ONE_STREAM) out = diag;
        reported++;
        if (new_line) {
            counter++;
            file_line_now++;
        }
        s = at;
        at_base = at - base;
        word = next;
    }
    if (reported == 0) return;
    shown.low = low;
    shown.value = digits_for;
    stream_commit(stdout, out);
    if (!ONE_STREAM) stream_commit(err, diag);
    console_line = shown;
    diag_last_line = same_line ? shown : noted;
    as.error_count += reported;
    as.line_counter = counter;
    as.statement_pos = s;
    std::memcpy(as.statement_word, page + (s & 0x3FFF), 8);
    as.statement_word[word] = 0;
    as.source_pos = s + word;
    *start = s;
    *word_length = word;
    *line = file_line_now;
}

// The common case of a syntax error: the statement's line lies in the shown
// page and holds no NUL, so both lines are copied straight out of it. The
// statements after it that begin right after its line end (LF, CR LF or a
// CR alone, then any spaces and tabs) with a word unknown_word_length turns
// away go the same way, as the code pass would come to them, each a line
// further unless a CR alone ended the one before. False when the statement at
// *start is left to the byte loop; *start is then the one of the run it
// stopped at, its state set as the code pass sets it.
bool syntax_error_in_page(uint32_t* start) {
    uint32_t statement_start = *start;
    // First: the first call reads every page of the source to count its line
    // feeds; the line's bytes are read below where the store keeps them.
    uint32_t line = file_line(statement_start);
    for (;;) {
        uint32_t page_end = (statement_start | 0x3FFF) + 1;
        if (page_end > as.source_size) page_end = as.source_size;
        if (statement_start >= page_end || !source_page_held(statement_start))
            return false;
        const uint8_t* page = as.source_page_bytes;
        const uint8_t* first = page + (statement_start & 0x3FFF);
        size_t avail = page_end - statement_start;
        // Up to the line end, a NUL or 400 bytes, within the page.
        // 16 bytes a step (those looked at past the page lie in its slack, page_store.h).
        size_t scan = avail < 401 ? avail : 401;
        size_t n = 0;
        for (;;) {
            uint32_t ends = line_end_bits(first + n);
            if (ends != 0) {
                n += static_cast<size_t>(std::countr_zero(ends));
                break;
            }
            n += 16;
            if (n >= scan) break;
        }
        if (n > scan) n = scan;
        const uint8_t* stop = n < avail ? first + n : nullptr;
        // Without a line end in the page the line may go on in the next one
        // (the end of the source ends it too). A lone LF first, or one after a
        // CR before the statement, is left to the byte loop, as is a NUL (kept
        // on the console, dropped from stderr).
        if (n > 400 || (stop && *stop == 0) || (!stop && page_end != as.source_size) ||
            (n == 0 && stop && *stop == LF)) {
            *start = statement_start;
            return false;
        }
        // A line of up to 32 bytes is copied as 32: the bytes behind it are
        // in the page's slack, and the buffer has the room.
        char local[480];
        char* room = stream_room(stdout, sizeof local);
        char* p = room ? room : local;
        if (!as.console_at_line_start) *p++ = '\n';
        std::memcpy(p, "Syntax Error (Line ", 19);
        p = decimal_put(console_line, p + 19, as.line_counter);
        if (n <= 32)
            p = quoted_tail(p, "): '", first, n, 32);
        else
            p = quoted_tail(p, "): '", first, n, n);
        if (room)
            stream_commit(stdout, p);
        else
            stream_put(stdout, local, static_cast<size_t>(p - local));
        as.console_at_line_start = true;
        as.error_count++;
        measure_source_name();
        if (!syntax_error_line(first, n, line))
            diag_text_joined(as.source_name, as.source_name_length, line, DIAG_ERROR, "syntax error '", 14,
                             reinterpret_cast<const char*>(first), n, "'", 1);
        // The next statement, when the code pass would come to it straight
        // from this line's end in the shown page (a CR reads as a blank, an
        // LF as a blank and a line, spaces and tabs are skipped) and turn
        // its word away.
        uint32_t end = statement_start + static_cast<uint32_t>(n);
        uint32_t at = end, shown_stop = page_end < as.source_size - 1 ? page_end : as.source_size - 1;
        uint32_t next = 0;
        bool new_line = true;  // false after a CR that no LF follows
        if (stop && end + 1 < as.source_size) {
            if (page[at & 0x3FFF] == CR) {
                at++;
                if (at < shown_stop && page[at & 0x3FFF] == LF)
                    at++;
                else
                    new_line = false;
            } else {
                at++;  // the LF
            }
            next = next_bad_word<false>(page, &at, shown_stop);
        }
        if (next == 0) {
            // The code pass goes on at the line's end, as from the byte loop below.
            set_source_pos(end);
            if (!stop)
                as.end_of_source = true;
            else
                as.end_of_source = *stop == CR && as.source_pos + 1 >= as.source_size;
            return true;
        }
        // As the code pass and unknown_statement_word leave it: the LF (the
        // only one since the statement began) counted, the word taken.
        if (new_line) {
            as.line_counter++;
            line++;
        }
        as.statement_pos = at;
        std::memcpy(as.statement_word, page + (at & 0x3FFF), 8);
        as.statement_word[next] = 0;
        as.source_pos = at + next;
        as.cr_presented = false;
        as.end_of_source = false;
        statement_start = at;
        if (ix.error_head_of == as.source_name && as.source_name_length <= 128) {
            FILE* err = diag_stream();
            if (err == stdout)
                syntax_error_run<true>(page, shown_stop, err, &statement_start, &next, &line);
            else
                syntax_error_run<false>(page, shown_stop, err, &statement_start, &next, &line);
        }
    }
}

void report_syntax_error(uint32_t statement_start) {
    // Both lines are put together by hand: a source of nothing but bad
    // statements prints one pair per line.
    if (syntax_error_in_page(&statement_start)) return;
    static std::string shown;
    static std::string console;
    console.clear();
    if (!as.console_at_line_start) console += '\n';
    char number[16];
    char* end = std::to_chars(number, number + sizeof number, as.line_counter).ptr;
    console += "Syntax Error (Line ";
    console.append(number, static_cast<size_t>(end - number));
    console += "): '";
    shown.assign("syntax error '");
    set_source_pos(statement_start);
    while (!at_source_end()) {
        uint8_t c = next_char();
        if (c == CR) {
            step_back();  // the code pass goes on at the line's end
            break;
        }
        console += static_cast<char>(c);
        if (c != 0) shown += static_cast<char>(c);  // a NUL would end the stderr text
        if (as.end_of_source) break;
    }
    console += "'\n";
    con_write(console.data(), console.size());
    as.error_count++;
    shown += "'";
    diag_text(as.source_name, file_line(statement_start), DIAG_ERROR, shown.c_str());
}

}  // namespace

uint8_t next_char_slow() {
    if (as.source_pos >= as.source_size) {
        as.end_of_source = true;
        return CR;  // past the end reads as a line end
    }
    uint8_t c = source_byte(as.source_pos);
    if (c == LF && !as.cr_presented && (as.source_pos == 0 || source_byte(as.source_pos - 1) != CR)) {
        // A lone LF reads exactly as CR LF would.
        as.cr_presented = true;
        as.end_of_source = false;
        return CR;
    }
    as.cr_presented = false;
    as.source_pos++;
    as.end_of_source = as.source_pos >= as.source_size;
    return c;
}

void step_back() {
    if (as.cr_presented)
        as.cr_presented = false;
    else if (as.source_pos > 0)
        as.source_pos--;
}

void set_source_pos(uint32_t pos) {
    as.source_pos = pos;
    as.cr_presented = false;
}


void skip_comment() {
    // Straight over the bytes of the shown page up to a line end: each
    // would read as itself. The last byte of the source is left to the loop
    // below, which notes the end.
    uint32_t pos = as.source_pos;
    if (!as.cr_presented && pos < as.source_size && source_page_held(pos)) {
        uint32_t stop = (pos | 0x3FFF) + 1 < as.source_size - 1 ? (pos | 0x3FFF) + 1 : as.source_size - 1;
        while (pos < stop && as.source_page_bytes[pos & 0x3FFF] != CR && as.source_page_bytes[pos & 0x3FFF] != LF) pos++;
        as.source_pos = pos;
    }
    for (;;) {
        if (at_source_end()) return;
        uint8_t c = next_char();
        if (c == CR) break;
        if (as.end_of_source) return;
    }
    if (!at_source_end()) next_char();
}

namespace {

// The value of a hexadecimal digit, 16 for any other byte.
constexpr std::array<uint8_t, 256> HEX_VALUE = [] {
    std::array<uint8_t, 256> t{};
    t.fill(16);
    for (int c = '0'; c <= '9'; c++) t[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; c++) t[c] = t[c - 32] = static_cast<uint8_t>(c - 'a' + 10);
    return t;
}();

}  // namespace

bool plain_number(const char* word, uint32_t* value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(word);
    uint32_t v = 0;
    if (p[0] == '$' || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
        p += p[0] == '$' ? 1 : 2;
        // Up to 8 digits always fit; a 9th makes the word no plain number,
        // as does a word ending in "h".
        int n = 0;
        for (; n < 9 && HEX_VALUE[p[n]] < 16; n++) v = v * 16 + HEX_VALUE[p[n]];
        if (n == 0 || n > 8 || p[n] != 0) return false;
    } else {
        int n = 0;
        for (; p[n] >= '0' && p[n] <= '9'; n++) v = v * 10 + (p[n] - '0');
        if (n > 9 || p[n] != 0) return false;
    }
    *value = v;
    return true;
}

uint32_t parse_number(const char* word) {
    uint32_t plain;
    if (plain_number(word, &plain)) return plain;
    size_t len = std::strlen(word);
    const char* digits = word;
    size_t n = len;
    uint32_t base = 10;
    if (len >= 1 && word[0] == '$') {
        base = 16;
        digits = word + 1;
        n = len - 1;
    } else if (len >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        digits = word + 2;
        n = len - 2;
    } else if (len >= 1 && (word[len - 1] == 'h' || word[len - 1] == 'H')) {
        base = 16;
        n = len - 1;
    }
    uint32_t value = 0, weight = 1;
    for (size_t i = n; i-- > 0;) {
        uint8_t c = static_cast<uint8_t>(digits[i]);
        uint32_t d;
        if (base == 16) {
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c < 'a')
                d = static_cast<uint32_t>(c) - 55;
            else
                d = static_cast<uint32_t>(c) - 87;
        } else {
            d = static_cast<uint32_t>(c) - 48;
        }
        value += d * weight;
        weight *= base;
    }
    return value;
}

namespace {

// Bits set in a 64-bit word, without a library call where the processor has
// no instruction for it.
uint32_t bits_set64(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((x * 0x0101010101010101u) >> 56);
}

// The LF bits of the whole source, for file_line.
__attribute__((noinline)) void count_line_feeds() {
    size_t blocks = (static_cast<size_t>(as.source_size) + 63) / 64;
    ix.line_feeds.assign(blocks, 0);
    ix.line_feeds_before.assign(blocks + 1, 0);
    for (uint32_t page = 0; page * EMS_PAGE_SIZE < as.source_size; page++) {
        take_source_page(page * EMS_PAGE_SIZE);
        uint32_t base = page * EMS_PAGE_SIZE;
        uint32_t n = as.source_size - base < EMS_PAGE_SIZE ? as.source_size - base : EMS_PAGE_SIZE;
        for (uint32_t at = 0; at < n; at += 64) {
            const uint8_t* p = as.source_page_bytes + at;
            uint64_t bits = lf_bits(p) | static_cast<uint64_t>(lf_bits(p + 16)) << 16 |
                            static_cast<uint64_t>(lf_bits(p + 32)) << 32 | static_cast<uint64_t>(lf_bits(p + 48)) << 48;
            if (n - at < 64) bits &= (uint64_t{1} << (n - at)) - 1;  // nothing past the source's end
            ix.line_feeds[(base + at) / 64] = bits;
        }
    }
    for (size_t b = 0; b < blocks; b++) ix.line_feeds_before[b + 1] = ix.line_feeds_before[b] + bits_set64(ix.line_feeds[b]);
    ix.line_feeds_known = true;
}

}  // namespace

uint32_t file_line(uint32_t pos) {
    // Built on the first problem of a run only: clean runs never pay for it.
    // Then any position's line is a count and a few bits away.
    if (!ix.line_feeds_known) count_line_feeds();
    size_t block = pos / 64;
    if (block >= ix.line_feeds.size()) return ix.line_feeds_before.back() + 1;
    uint64_t below = ix.line_feeds[block] & ((uint64_t{1} << (pos % 64)) - 1);
    return ix.line_feeds_before[block] + bits_set64(below) + 1;
}

namespace {

// The number of the equate whose text ends the chain of replacements that
// starts at equate n, or -1 for a loop back to a name already replaced.
// Each name's end of chain is worked out once (until the next equate is
// added), so long chains and loops cost nothing on later uses.
int32_t equate_chain_end(uint32_t n) {
    if (ix.chain_stamp[n] == ix.generation) return ix.chain_end[n];
    static std::vector<uint32_t> path;
    path.clear();
    ix.walk++;
    int32_t end;
    for (uint32_t current = n;;) {
        if (ix.chain_stamp[current] == ix.generation) {
            end = ix.chain_end[current];
            break;
        }
        if (ix.visit_stamp[current] == ix.walk) {  // back at a name already replaced
            end = -1;
            break;
        }
        ix.visit_stamp[current] = ix.walk;
        path.push_back(current);
        const uint32_t* next = name_index_find(ix.equates, static_cast<const char*>(ix.equate_text[current].data()));
        if (!next) {
            end = static_cast<int32_t>(current);
            break;
        }
        current = *next;
    }
    for (uint32_t name : path) {
        ix.chain_stamp[name] = ix.generation;
        ix.chain_end[name] = end;
    }
    return end;
}

// Replaces a word that names equate n by the text its chain of replacements
// ends with, setting *length to the text's length; false for a loop.
bool replace_by_equate(char* word, uint32_t n, size_t* length) {
    int32_t end = equate_chain_end(n);
    if (end < 0) {
        if (!ix.loop_reported[n]) {
            ix.loop_reported[n] = 1;
            asm_error("Equate loop", word);
        }
        return false;
    }
    const char* text = ix.equate_text[static_cast<uint32_t>(end)].data();
    *length = std::strlen(text);
    std::memcpy(word, text, *length + 1);
    return true;
}

[[gnu::always_inline]] inline uint32_t take_operand_word(int k, char* word, WordRead& w);
bool operands_from_page();

// substitute_equates for a word just read, with the hash taken on the way.
[[gnu::always_inline]] inline bool substitute_word(char* word, WordRead& w) {
    const uint32_t* first = name_index_find_hashed(ix.equates, std::string_view(word, w.length), w.hash);
    if (!first) return true;
    w.decimal = false;  // the value seen was the name's
    w.in_page = nullptr;  // and a problem line may show another page
    return replace_by_equate(word, *first, &w.length);
}

}  // namespace

bool substitute_equates(char* word) {
    const uint32_t* first = name_index_find(ix.equates, static_cast<const char*>(word));
    if (!first) return true;
    size_t length;
    return replace_by_equate(word, *first, &length);
}

namespace {

// read_word<is_blank> for a statement word that ends in the shown page
// before the source's last byte: its end found 16 bytes at a time and the
// word copied whole. Its hash is left out (0) when no equate name has its
// shape, so that *maybe_equate tells whether it is to be looked up. False,
// with nothing done, for any other word.
bool read_statement_word_in_page(char* word, WordRead* w, bool* maybe_equate) {
    uint32_t stop;
    uint32_t pos = as.source_pos;
    const uint8_t* page = shown_bytes(pos, &stop);
    if (!page) return false;
    const uint8_t* p = page + (pos & 0x3FFF);  // 32 bytes readable with the page's slack
    uint32_t blanks = blank_bits(p) | blank_bits(p + 16) << 16;
    if (blanks == 0) return false;
    uint32_t n = static_cast<uint32_t>(std::countr_zero(blanks));
    if (n == 0 || pos + n >= stop) return false;
    std::memcpy(word, p, WORD_MAX);
    word[n] = 0;
    uint8_t c = p[n];
    if (c == LF) {  // a lone one, behind the word's last byte: its CR ends the word and the LF stays
        present_cr_at(pos + n);
    } else {
        as.source_pos = pos + n + 1;
        as.end_of_source = false;
    }
    *maybe_equate = may_name_equate(word, n);
    uint32_t h = NAME_HASH_START;
    if (*maybe_equate)
        for (uint32_t i = 0; i < n; i++) h = name_hash_step(h, p[i]);
    const char* in_page = (pos & 0x3FFF) + 8 <= EMS_PAGE_SIZE ? reinterpret_cast<const char*>(p) : nullptr;
    *w = {n, c == CR || c == LF, h, false, 0, in_page};
    return true;
}

}  // namespace

void read_statement_word() {
    char* word = as.statement_word;
    uint32_t statement_start = as.source_pos;
    as.statement_pos = statement_start;
    WordRead w;
    bool maybe_equate = true;
    if (!read_statement_word_in_page(word, &w, &maybe_equate)) w = read_word<is_blank>(word);
    bool line_end = w.line_end;
    if (maybe_equate) substitute_word(word, w);

    size_t len = w.length;
    if (len > 0 && word[len - 1] == ':') {
        char name[WORD_MAX + 1];
        std::memcpy(name, word, len - 1);
        name[len - 1] = 0;
        define_label(name);
        return;
    }

    int index = find_instruction_word(w.in_page ? w.in_page : word, len);
    if (index < 0) {
        report_syntax_error(statement_start);
        return;
    }

    // A fresh statement: positions it does not supply read as 0.
    as.entry = &as.instruction_table[index];
    std::memset(as.operand_value, 0, sizeof as.operand_value);
    std::memset(as.operand_is_string, 0, sizeof as.operand_is_string);
    for (int k = 0; k < 4; k++) as.operand_text[k][0] = as.operand_word[k][0] = 0;  // read as strings only
    std::memset(as.operand_is_number, 0, sizeof as.operand_is_number);
    std::memset(as.operand_is_plain, 0, sizeof as.operand_is_plain);
    as.operand_count = 0;
    as.move_register_pos = 0;
    as.move_names = 0;
    as.move_registers = 0;
    as.line_ended = line_end;

    if (as.entry->cls != 0 && !line_end && !operands_from_page()) {
        for (int k = 0; k < 4; k++) {
            as.operand_index = static_cast<uint8_t>(k);
            uint32_t v = read_operand();
            if (as.operand_status == OPERAND_NONE) break;
            as.operand_value[k] = v;
            as.operand_count++;
            if (as.operand_status == OPERAND_LAST) break;
        }
    }
    encode_statement();
}

uint32_t read_operand() {
    int k = as.operand_index;
    as.operand_status = OPERAND_NONE;
    // Blanks and ")" before the operand, straight out of the shown page
    // where it can: first is the operand's first byte once found there.
    int first = -1;
    uint32_t stop;
    uint32_t pos = as.source_pos;
    if (const uint8_t* page = shown_bytes(pos, &stop)) {
        uint32_t start = pos;
        for (; pos < stop; pos++) {
            uint8_t c = page[pos & 0x3FFF];
            if (c == LF) {
                int lone = lone_lf(page, pos);
                if (lone < 0) break;
                if (lone) {  // its CR ends the line and the LF stays
                    present_cr_at(pos);
                    return 0;
                }
                continue;
            }
            if (c == CR || c == ';') {
                as.source_pos = c == CR ? pos + 1 : pos;  // a comment is left to the code pass
                as.end_of_source = false;
                return 0;
            }
            if (is_blank(c) || c == ')') continue;
            first = c;
            break;
        }
        if (pos != start || first >= 0) {
            as.source_pos = pos;
            as.end_of_source = false;
        }
    }
    if (first < 0) {
        for (;;) {
            if (at_source_end()) return 0;
            uint8_t c = next_char();
            if (c == CR) return 0;  // the LF is left to the code pass
            if (c == ';') {
                step_back();
                return 0;
            }
            if (is_blank(c) || c == ')') {
                if (as.end_of_source) return 0;
                continue;
            }
            step_back();
            break;
        }
    }
    as.operand_text[k][0] = 0;

    // Quoted string: up to 256 bytes, line ends included, no escapes.
    {
        bool quote;
        if (first >= 0) {
            quote = first == '"';
            if (quote) next_char();
        } else {
            quote = next_char() == '"';
            if (!quote) step_back();
        }
        if (quote) {
            int n = 0;
            while (n < STRING_MAX) {
                if (as.end_of_source || at_source_end()) break;
                uint8_t c = next_char();
                if (c == '"') break;
                as.operand_text[k][n++] = static_cast<char>(c);
            }
            as.operand_text[k][n] = 0;
            as.operand_is_string[k] = true;
            as.operand_status = OPERAND_LAST;
            return 1;
        }
    }

    char word[WORD_MAX + 1];
    WordRead w = read_operand_word(word);
    return take_operand_word(k, word, w);
}

namespace {

// What operand k's word, just read, means for the current statement: its
// records and errors, its value, and in operand_status whether more follow.
[[gnu::always_inline]] inline uint32_t take_operand_word(int k, char* word, WordRead& w) {
    as.line_ended = w.line_end;
    // A word left by an equate loop has its error; it draws no warning.
    bool replaced = substitute_word(word, w);
    OperandStatus by_line = as.line_ended ? OPERAND_LAST : OPERAND_MORE;
    uint8_t cls = as.entry->cls;

    switch (cls) {
    case 33:  // PROC
    case 34:  // CALL
        if (word[0] == 0)
            asm_error("Missing name", as.statement_word);
        else if (cls == 33)
            add_proc(word, next_word_pos());
        else
            add_call(word);
        as.operand_status = OPERAND_LAST;
        return 1;
    case 40:  // XPROC
    case 41: {  // XVAR
        char value_word[WORD_MAX + 1];
        if (word[0] == 0) {
            asm_error("Missing name", as.statement_word);
        } else if (!read_value_word(value_word)) {
            asm_error("Missing value", word);
        } else {
            warn_if_not_number(value_word, 32);
            uint32_t value = parse_number(value_word);
            if (cls == 40)
                add_proc(word, value);
            else
                add_var(word, value);
        }
        as.operand_status = OPERAND_LAST;
        return 1;
    }
    case 38:  // MOVE, MOVEA
        if (starts_register(word)) {
            as.move_register_pos = static_cast<uint16_t>(k);
            as.move_registers++;
            as.operand_status = by_line;
            std::memcpy(as.operand_word[k], word, WORD_MAX + 1);  // word is a whole buffer
            as.operand_is_number[k] = replaced;
            uint32_t value;
            as.operand_is_plain[k] = plain_number(word, &value);
            return as.operand_is_plain[k] ? value : parse_number(word);
        }
        if (word[0] == 0) {  // an empty operand names nothing
            as.operand_status = by_line;
            return 0;
        }
        if (as.move_names++ == 0)
            add_seek(word);
        else
            asm_error("Two variable names", word);
        as.operand_status = by_line;
        return 1;
    default:
        break;
    }
    if ((cls == 2 && k == 2) || ((cls == 5 || cls == 6) && k == 1)) {
        add_goto(word);
        as.operand_status = OPERAND_LAST;
        return 1;
    }
    as.operand_status = by_line;
    std::memcpy(as.operand_word[k], word, WORD_MAX + 1);  // word is a whole buffer
    as.operand_is_number[k] = replaced && word[0] != 0;  // an empty operand is a plain 0
    if (w.decimal) {
        as.operand_is_plain[k] = true;
        return w.value;
    }
    uint32_t value;
    as.operand_is_plain[k] = plain_number(word, &value);
    return as.operand_is_plain[k] ? value : parse_number(word);
}

// Per class, the operands that end a statement whatever follows them, by
// the table of take_operand_word (XPROC and XVAR aside): bit k for operand k.
constexpr std::array<uint8_t, 256> LAST_OPERANDS = [] {
    std::array<uint8_t, 256> t{};
    t[2] = 1 << 2;         // BEQ ...: the label
    t[5] = t[6] = 1 << 1;  // BGTZ ..., BGEZ ...: the label
    t[33] = t[34] = 0x0F;  // PROC, CALL: the name
    return t;
}();

// The operands of the current statement straight out of the shown page:
// when all of them, and what ends them, lie in it before the source's last
// byte, with no quoted string and no word of 32 bytes, they are read as
// read_operand reads them, and then taken in order. False, with nothing
// done, for anything else (and for the directives and XPROC and XVAR,
// which read strings or a value word of their own).
bool operands_from_page() {
    uint8_t cls = as.entry->cls;
    if (cls == 32 || cls == 40 || cls == 41) return false;
    const uint8_t last = LAST_OPERANDS[cls];
    uint32_t stop;
    uint32_t pos = as.source_pos;
    const uint8_t* page = shown_bytes(pos, &stop);
    if (!page) return false;
    struct Word {
        char text[WORD_MAX + 1];
        WordRead read;
    };
    Word words[4];
    int count = 0, last_k = 0;
    bool cr_presented = false;  // what ends the operands is a lone LF's CR
    for (int k = 0; k < 4; k++) {
        last_k = k;
        uint8_t c;
        for (;; pos++) {  // blanks and ")" before the word
            if (pos >= stop) return false;
            c = page[pos & 0x3FFF];
            if (!(BYTE_CLASS[c] & SKIPPED)) break;
        }
        if (c == CR || c == LF || c == ';') {  // no operand: the line or a comment begins
            // An LF after a CR reads as a blank: left to read_operand.
            if (c == LF && lone_lf(page, pos) != 1) return false;
            if (c == CR) pos++;
            cr_presented = c == LF;
            break;
        }
        if (c == '"') return false;
        Word& w = words[count];
        uint32_t h = NAME_HASH_START, value = 0;
        uint8_t all = DIGIT;
        uint32_t start = pos, limit = stop - pos > WORD_MAX ? pos + WORD_MAX : stop;
        for (; pos < limit; pos++) {
            c = page[pos & 0x3FFF];
            uint8_t cc = BYTE_CLASS[c];
            if (cc & DELIMITER) break;
            w.text[pos - start] = static_cast<char>(c);
            h = name_hash_step(h, c);
            all &= cc;
            value = value * 10 + (c - '0');
        }
        if (pos == limit) return false;  // the page ends first, or a word of 32 bytes
        size_t n = pos - start;
        w.text[n] = 0;
        // An LF ending a word is a lone one: the byte before it is the word's.
        cr_presented = c == LF;
        if (c != LF) pos++;
        w.read = {n, c == CR || c == LF, h, all != 0 && n <= 9, value, nullptr};
        count++;
        if (w.read.line_end || ((last >> k) & 1)) break;
    }
    as.source_pos = pos;
    as.cr_presented = cr_presented;
    as.end_of_source = false;
    for (int k = 0; k < count; k++) {
        as.operand_index = static_cast<uint8_t>(k);
        as.operand_status = OPERAND_NONE;
        as.operand_value[k] = take_operand_word(k, words[k].text, words[k].read);
        as.operand_count++;
    }
    as.operand_index = static_cast<uint8_t>(last_k);
    if (count == last_k) as.operand_status = OPERAND_NONE;
    return true;
}

// The length of a statement word at pos of the shown page that names
// nothing, told by its length and its first and last bytes without reading
// it: up to 8 bytes ending before stop, not a label, no equate's or
// instruction's name possible. 0 for any other word.
// INDEX_CURRENT: the caller has seen instructions_index_current().
template <bool INDEX_CURRENT>
[[gnu::always_inline]] inline uint32_t unknown_word_length(const uint8_t* page, uint32_t pos, uint32_t stop) {
    // Most statements name an instruction: that is asked first. A shape
    // table not yet made for the index is no answer, asked last.
    const uint8_t* w = page + (pos & 0x3FFF);  // 16 bytes readable with the page's slack
    uint32_t n = static_cast<uint32_t>(std::countr_zero(blank_bits(w) | 0x10000u));
    if (n > 8 || may_name_instruction(w[0], n) || pos + n >= stop || w[n - 1] == ':' ||
        may_name_equate(reinterpret_cast<const char*>(w), n) || (!INDEX_CURRENT && !instructions_index_current()))
        return 0;
    return n;
}

// The syntax error of such a word, reported as read_statement_word reports
// it; false, with nothing done, for any other word.
bool unknown_statement_word(const uint8_t* page, uint32_t pos, uint32_t stop) {
    uint32_t n = unknown_word_length(page, pos, stop);
    if (n == 0) return false;
    const uint8_t* w = page + (pos & 0x3FFF);
    as.statement_pos = pos;
    std::memcpy(as.statement_word, w, 8);
    as.statement_word[n] = 0;
    as.source_pos = pos + n;
    report_syntax_error(pos);
    return true;
}

// The classes a statement read in one scan may have: those encoding into
// one word from numbers, the branches, whose label is recorded, CALL and
// MOVE (not MOVEA, whose register operand is checked after the others).
constexpr std::array<bool, 256> QUICK_CLASS = [] {
    std::array<bool, 256> t{};
    for (int cls : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 34, 38}) t[cls] = true;
    return t;
}();

// A word of the page that plain_number takes as hexadecimal ("$", "0x" or
// "0X" and 1 to 8 hexadecimal digits, nothing after), with its value.
inline bool plain_hex_in_page(const uint8_t* w, size_t n, uint32_t* value) {
    size_t at = w[0] == '$' ? 1 : (n >= 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) ? 2 : 0;
    if (at == 0 || n - at == 0 || n - at > 8) return false;
    uint32_t v = 0;
    for (; at < n; at++) {
        uint8_t d = HEX_VALUE[w[at]];
        if (d >= 16) return false;
        v = v * 16 + d;
    }
    *value = v;
    return true;
}

// Bit i set where byte i of the 16 at p is a decimal digit.
inline uint32_t digit_bits(const uint8_t* p) {
#if defined(__SSE2__)
    __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v)));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; i++) bits |= static_cast<uint32_t>(p[i] >= '0' && p[i] <= '9') << i;
    return bits;
#endif
}

inline uint32_t equal_bits32(const uint8_t* p, uint8_t c) { return equal_bits(p, c) | equal_bits(p + 16, c) << 16; }

// The operands of quick_statement's statement (its instruction word of n
// bytes at p) and their taking; NAMED for CALL and MOVE, kept apart so that
// the commoner statements do not pay for them.
template <bool NAMED>
[[gnu::always_inline]] inline bool quick_operands(const uint8_t* p, uint32_t pos, uint32_t n, uint32_t blank,
                                                  uint64_t valid, const InstructionEntry& e) {
    const uint8_t cls = e.cls;
    const bool move = NAMED && cls == 38;
    if ((move && e.value != 0) || as.code_full || as.pending_bytes != 0 || as.code_pos + (move ? 8 : 4) > CODE_MAX)
        return false;
    // The operands as operands_from_page reads them: the bytes skipped
    // before a word, those ending one.
    const uint32_t line_ends = equal_bits32(p, CR) | equal_bits32(p, LF);
    const uint32_t close = equal_bits32(p, ')');
    const uint64_t skipped = (blank & ~line_ends) | close;
    const uint64_t delimiter = blank | close | equal_bits32(p, ',') | equal_bits32(p, '(');
    const uint32_t digits = digit_bits(p) | digit_bits(p + 16) << 16;
    const uint8_t last = LAST_OPERANDS[cls];
    // The operand that is a name (the last one read): a branch's label or
    // the procedure CALL calls; MOVE's is any that is no register.
    const int label_k = cls == 2 ? 2 : (cls == 5 || cls == 6) ? 1 : NAMED && cls == 34 ? 0 : -1;
    const size_t name_max = label_k > 0 ? LABEL_NAME_MAX : SYMBOL_NAME_MAX;
    const std::array<Role, 4>& roles = CLASS_ROLES[cls];
    uint32_t values[4] = {0, 0, 0, 0};
    // The operands that may draw a warning, and their words; odd: those
    // that are no plain number.
    uint32_t loud = 0, odd = 0;
    const char* loud_text[4];
    size_t loud_length[4];
    const char* label = nullptr;
    size_t label_length = 0;
    int count = 0, move_register = -1;
    // The byte that ended the operands, and whether a word's end it was
    // (only that counts as the line's end for the statement).
    uint32_t ender = 0;
    bool word_ended = false;
    uint32_t at = n + 1;
    for (int k = 0; k < 4; k++) {
        uint64_t rest = ~skipped & valid & (~uint64_t{0} << at);
        if (rest == 0) return false;
        uint32_t s = static_cast<uint32_t>(std::countr_zero(rest));
        uint8_t c = p[s];
        if (c == CR || c == LF || c == ';') {  // no operand: the line or a comment begins
            if (c == LF && p[s - 1] == CR) return false;  // an LF after a CR reads as a blank
            at = c == CR ? s + 1 : s;
            ender = s;
            word_ended = false;
            break;
        }
        if (c == '"') return false;
        uint64_t ends = delimiter & valid & (~uint64_t{0} << s);
        if (ends == 0) return false;
        uint32_t end = static_cast<uint32_t>(std::countr_zero(ends));
        size_t length = end - s;
        if (length == 0) return false;
        c = p[end];
        // An LF ending a word is a lone one: the byte before it is the word's.
        const bool line_end = (line_ends >> end) & 1;
        ender = end;
        word_ended = true;
        at = c == LF ? end : end + 1;
        // The word as the statement takes it: an equate's name stands for
        // the end of its chain, unless that is a loop.
        const uint8_t* w = p + s;
        const char* text = reinterpret_cast<const char*>(w);
        bool replaced = false;
        if (may_name_equate(text, length)) {
            uint32_t h = NAME_HASH_START;
            for (size_t i = 0; i < length; i++) h = name_hash_step(h, w[i]);
            if (const uint32_t* equate = name_index_find_hashed(ix.equates, std::string_view(text, length), h)) {
                int32_t chain_end = equate_chain_end(*equate);  // a loop is reported by read_statement_word
                if (chain_end < 0) return false;
                text = ix.equate_text[static_cast<uint32_t>(chain_end)].data();
                length = std::strlen(text);
                replaced = true;
            }
        }
        if (k == label_k || (move && !starts_register(text))) {
            // A second variable name, or one too long, is an error.
            if (length > name_max || label) return false;
            label = text;
            label_length = length;
            values[k] = 1;
            count++;
            if (k == label_k || line_end) break;
            continue;
        }
        uint32_t value = 0;
        bool plain;
        if (replaced) {
            plain = plain_number(text, &value);
        } else if (uint32_t word_bits = ((1u << length) - 1) << s; (digits & word_bits) == word_bits && length <= 9) {
            for (size_t i = 0; i < length; i++) value = value * 10 + (w[i] - '0');
            plain = true;
        } else {
            plain = plain_hex_in_page(w, length, &value);
        }
        Role role = move ? ROLE_REGISTER : roles[k];
        if (!plain) {
            // A word of printable bytes that is no plain number reads as
            // parse_number reads it, and check_operands looks at it below.
            if (move || length > WORD_MAX - 1) return false;
            char copy[WORD_MAX];
            for (size_t i = 0; i < length; i++) {
                uint8_t b = static_cast<uint8_t>(text[i]);
                if (b <= 0x20 || b >= 0x7F || b == ';' || b == '\'' || b == '"') return false;
                copy[i] = static_cast<char>(b);
            }
            copy[length] = 0;
            value = parse_number(copy);
            odd |= 1u << k;
        }
        if (role != ROLE_NONE && (!plain || !plain_operand_quiet(role, value, text[0]))) {
            // Its warning is drawn below, where check_operands would draw it.
            if (move) return false;
            loud |= 1u << k;
            loud_text[k] = text;
            loud_length[k] = length;
        }
        if (move) move_register = k;  // the last one read is the one used
        values[k] = value;
        count++;
        if (line_end || ((last >> k) & 1)) break;
    }
    // "Missing label", "Missing name", "Missing variable name", "Missing register"
    if ((label_k >= 0 && count <= label_k) || (move && (!label || move_register < 0))) return false;
    // As read_statement_word leaves it.
    as.statement_pos = pos;
    std::memcpy(as.statement_word, p, 8);
    as.statement_word[n] = 0;
    as.entry = &e;
    std::memcpy(as.operand_value, values, sizeof values);
    as.operand_count = static_cast<uint16_t>(count);
    as.line_ended = word_ended && ((line_ends >> ender) & 1);
    as.source_pos = pos + at;
    as.cr_presented = p[ender] == LF;
    as.end_of_source = false;
    if (move) {
        as.move_register_pos = static_cast<uint16_t>(move_register);
        as.move_names = 1;
    }
    if (label) {
        char name[LABEL_NAME_MAX + 1];
        std::memcpy(name, label, label_length);
        name[label_length] = 0;
        if (NAMED && cls == 34)
            add_call(name);
        else if (move)
            add_seek(name);
        else
            add_goto(name);
    }
    // After the records made while reading, before the word: as
    // encode_statement checks its operands.
    for (uint32_t bits = loud; bits != 0; bits &= bits - 1) {
        int k = std::countr_zero(bits);
        char word[EQUATE_FIELD + 1];
        size_t length = loud_length[k] < EQUATE_FIELD ? loud_length[k] : EQUATE_FIELD;
        std::memcpy(word, loud_text[k], length);
        word[length] = 0;
        check_number_operand(roles[k], word, values[k], !((odd >> k) & 1));
    }
    // emit_word, with room for the words known.
    uint32_t words[2];
    int word_count = 1;
    if (move) {
        words[0] = 0x3C0115E9u;
        words[1] = (move_register == 0 ? 0x8C2000FFu : 0xAC2000FFu) + (values[move_register] << 16);
        word_count = 2;
    } else {
        words[0] = NAMED && cls == 34 ? (uint32_t{e.value} << 26) + values[0]
                             : instruction_word(cls, e.value, values[0], values[1], values[2]);
    }
    for (int i = 0; i < (NAMED ? word_count : 1); i++) {
        listing_mark(as.code_pos);
        ems_map(CODE_WINDOW, static_cast<uint16_t>(as.code_pos >> 14), as.code_handle);
        uint8_t* out = ems_window1 + (as.code_pos & 0x3FFC);
        out[0] = static_cast<uint8_t>(words[i] >> 24);
        out[1] = static_cast<uint8_t>(words[i] >> 16);
        out[2] = static_cast<uint8_t>(words[i] >> 8);
        out[3] = static_cast<uint8_t>(words[i]);
        as.code_pos += 4;
    }
    return true;
}

[[gnu::noinline]] bool quick_named_operands(const uint8_t* p, uint32_t pos, uint32_t n, uint32_t blank, uint64_t valid,
                                            const InstructionEntry& e) {
    return quick_operands<true>(p, pos, n, blank, valid, e);
}

// A label of 2 to 15 bytes at p (pos), ended by a blank that is no LF, as
// read_statement_word takes it, unless an equate may be named by it.
[[gnu::noinline]] bool quick_label(const uint8_t* p, uint32_t pos, uint32_t n) {
    if (may_name_equate(reinterpret_cast<const char*>(p), n)) return false;
    as.statement_pos = pos;
    std::memcpy(as.statement_word, p, 16);
    as.statement_word[n] = 0;
    as.source_pos = pos + n + 1;
    as.cr_presented = false;
    as.end_of_source = false;
    char name[16];
    std::memcpy(name, p, 16);
    name[n - 1] = 0;
    define_label(name);
    return true;
}

// The commonest statements in one look at 32 bytes of the shown page: an
// instruction word that encodes into one word, a branch, CALL or MOVE, with
// operands that are plain numbers drawing no warning (as written, or as the
// text an equate's name stands for) and the one name a branch, CALL or MOVE
// records, all of it and what ends it within the 32 bytes and before stop;
// and a label of up to 14 bytes. Read and taken as read_statement_word reads
// and takes them; false, with nothing done that shows, for anything else,
// which is left to it.
bool quick_statement(const uint8_t* page, uint32_t pos, uint32_t stop) {
    const uint8_t* p = page + (pos & 0x3FFF);  // 32 bytes readable with the page's slack
    uint32_t blank = blank_bits(p) | blank_bits(p + 16) << 16;
    uint32_t n = static_cast<uint32_t>(std::countr_zero(blank | 0x10000u));
    // The bytes that may be read as themselves: stop may be nearer than 32.
    const uint64_t valid = stop - pos >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << (stop - pos)) - 1;
    if (n == 0 || n >= 16 || !((valid >> n) & 1)) return false;
    if (p[n - 1] == ':' && p[n] != LF && n > 1) return quick_label(p, pos, n);
    // Ended by a blank that is no line end; no equate's name.
    if (n > 8 || !(BYTE_CLASS[p[n]] & SKIPPED) || !instructions_index_current() || !may_name_instruction(p[0], n) ||
        may_name_equate(reinterpret_cast<const char*>(p), n))
        return false;
    int index = find_short_instruction(reinterpret_cast<const char*>(p), n);
    if (index < 0) return false;
    const InstructionEntry& e = as.instruction_table[index];
    if (!QUICK_CLASS[e.cls] || (e.cls == 3 && e.value == 47)) return false;
    if (e.cls == 34 || e.cls == 38) return quick_named_operands(p, pos, n, blank, valid, e);
    return quick_operands<false>(p, pos, n, blank, valid, e);
}

}  // namespace

void code_pass() {
    as.line_counter = 1;
    for (;;) {
        // Blanks and comments straight out of the shown page: every LF
        // counts a line, with or without a CR before it, and so does every
        // comment, which ends after its CR and the byte after that, or after
        // a lone LF.
        uint32_t stop;
        if (const uint8_t* page = shown_bytes(as.source_pos, &stop)) {
            uint32_t pos = as.source_pos, lines = 0;
            for (;;) {
                while (pos < stop && page[pos & 0x3FFF] <= 0x20) lines += page[pos++ & 0x3FFF] == LF;
                if (pos == stop || page[pos & 0x3FFF] != ';') break;
                uint32_t end = find_line_end(page, pos + 1, stop);
                if (end == stop || (page[end & 0x3FFF] == CR && end + 1 == stop)) break;  // left to skip_comment
                pos = page[end & 0x3FFF] == LF ? end + 1 : end + 2;
                lines++;
            }
            if (pos != as.source_pos) {
                as.source_pos = pos;
                as.end_of_source = false;
                as.line_counter += lines;
            }
            if (pos < stop && page[pos & 0x3FFF] != ';') {
                // A statement's first byte, as next_char and a step back
                // would leave it.
                as.end_of_source = false;
                if (!quick_statement(page, pos, stop) && !unknown_statement_word(page, pos, stop)) read_statement_word();
                if (as.end_of_source) break;
                continue;
            }
        }
        if (at_source_end()) break;
        uint8_t c = next_char();
        if (c == LF) {
            as.line_counter++;
        } else if (is_blank(c)) {
        } else if (c == ';') {
            skip_comment();
            as.line_counter++;
        } else {
            step_back();
            read_statement_word();
        }
        if (as.end_of_source) break;
    }
    as.line_count = as.line_counter - 1;
}
