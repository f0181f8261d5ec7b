// Problem lines on stderr in the form make, editors' error lists and CI logs
// read: "FILE:LINE: error: TEXT", or "FILE: error: TEXT" for a problem of a
// whole file (line 0). The console text on stdout is separate and unchanged.
#pragma once
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum DiagKind : uint8_t { DIAG_ERROR, DIAG_WARNING };

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The same line with TEXT written as it is, except that control bytes (a tab,
// a line end, others) are written escaped (\t, \r, \n, \xNN), so a name or
// a piece of source read from a file keeps its problem on one line.
void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text);


// Writes value in decimal at out (room for 10 bytes) and returns the end, as
// std::to_chars does; a number equal to or one more than the last one given
// to the same cache takes its digits from that one's, as line numbers of
// problems in source order mostly are. The digits are kept as whole words,
// stored and read at once (a byte stored into a word read right after
// stalls the processor).
struct DecimalCache {
    uint64_t low;    // digits 0 to 7
    uint16_t high;   // digits 8 and 9
    uint8_t length;  // 0: nothing cached yet
    uint32_t value;
};
void decimal_step(DecimalCache& cache, uint32_t value);
inline char* decimal_put(DecimalCache& cache, char* out, uint32_t value) {
    uint64_t low = cache.low;
    unsigned length = cache.length, last = 8u * (length - 1u);
    if (value == cache.value + 1 && value != 0 && length - 1u < 8u && ((low >> last) & 0xFF) != '9') {
        low += uint64_t{1} << last;
        cache.low = low;
        cache.value = value;
    } else if (value == cache.value + 1 && value != 0 && length - 1u < 8u &&
               (low & (~uint64_t{0} >> (64 - 8 * length))) != (0x3939393939393939ull >> (64 - 8 * length))) {
        // One more after a 9: the trailing 9s (k of them, the zero bytes of
        // low ^ "99999999" from the last digit down) become 0s and the digit
        // before them counts up; a number of 9s only is left to
        // decimal_step, which puts a 1 in front.
        constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t x = low ^ 0x3939393939393939ull;
        uint64_t nines = ~(((x & LOW7) + LOW7) | x) & ~LOW7;
        unsigned k = static_cast<unsigned>(std::countl_one((nines << (64 - 8 * length)) | LOW7)) / 8;
        low = low - ((0x0909090909090909ull >> (64 - 8 * k)) << (8 * (length - k))) +
              (uint64_t{1} << (8 * (length - 1 - k)));
        cache.low = low;
        cache.value = value;
    } else if (cache.length == 0 || value != cache.value) {
        decimal_step(cache, value);
        low = cache.low;
    }
    __builtin_memcpy(out, &low, 8);
    __builtin_memcpy(out + 8, &cache.high, 2);
    return out + cache.length;
}

// Room for n more bytes at the end of f's buffer, where a line may be put
// together and then handed over with stream_commit: the copy putc_unlocked
// makes of one byte, for a block. Null when the stream is not fully
// buffered (a terminal's line buffering) or has no such room left.
inline char* stream_room(FILE* f, size_t n) {
#if defined(__GLIBC__)
    if (f->_IO_write_end - f->_IO_write_ptr >= static_cast<std::ptrdiff_t>(n)) return f->_IO_write_ptr;
#else
    (void)f;
    (void)n;
#endif
    return nullptr;
}
// The end of the room stream_room gives (null where it gives none), for a
// run of lines put together one after another.
inline char* stream_room_end(FILE* f) {
#if defined(__GLIBC__)
    return f->_IO_write_end;
#else
    (void)f;
    return nullptr;
#endif
}
inline void stream_commit(FILE* f, char* end) {
#if defined(__GLIBC__)
    f->_IO_write_ptr = end;
#else
    (void)f;
    (void)end;
#endif
}

// Writes n bytes to f as fwrite does, copying them straight into its buffer
// when they fit there.
void stream_put(FILE* f, const char* text, size_t n);

// Where problem lines go now: stderr, or stdout when both are one file.
// The choice is made again whenever stdout or stderr is another stream than
// the one it was made for.
extern FILE* diag_chosen_for_out;
extern FILE* diag_chosen_for_err;
extern FILE* diag_chosen;
FILE* diag_choose_stream();
inline FILE* diag_stream() {
    return stdout == diag_chosen_for_out && stderr == diag_chosen_for_err ? diag_chosen : diag_choose_stream();
}

// ---- the short lines of many problems, put together where they are made ----

// Copies n bytes; the short lengths of names and words without a call or
// a loop.
inline char* diag_put_bytes(char* to, const char* from, size_t n) {
    if (n > 32) {
        // 32 bytes a step, the last step ending at the end (the compiler
        // would make a copy of unknown length a string move, slow to start).
        for (size_t i = 0; i + 32 < n; i += 32) __builtin_memcpy(to + i, from + i, 32);
        __builtin_memcpy(to + n - 32, from + n - 32, 32);
    } else if (n >= 16) {
        __builtin_memcpy(to, from, 16);
        __builtin_memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        __builtin_memcpy(to, from, 8);
        __builtin_memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(to, from, 4);
        __builtin_memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {  // the first, middle and last bytes cover 1 to 3
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// Whether any of the n bytes is a control byte (below 32), eight bytes a
// step: subtracting 32 from each byte sets a top bit that ~x keeps
// somewhere exactly when some byte is below 32. Short texts are read as
// overlapping pieces, blanks standing in for bytes that are not there.
inline bool diag_has_control(const char* text, size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {  // 16 bytes a step, the last step ending at the text's end
        const __m128i limit = _mm_set1_epi8(0x1F);
        __m128i found = _mm_setzero_si128();
        for (size_t i = 0; i + 16 <= n; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
        }
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
        return _mm_movemask_epi8(found) != 0;
    }
#endif
    auto below_32 = [](uint64_t x) { return (x - 0x2020202020202020u) & ~x & 0x8080808080808080u; };
    uint64_t x;
    if (n >= 8) {
        uint64_t control = 0;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            __builtin_memcpy(&x, text + i, 8);
            control |= below_32(x);
        }
        __builtin_memcpy(&x, text + n - 8, 8);
        return (control | below_32(x)) != 0;
    }
    if (n >= 4) {
        uint32_t first, last;
        __builtin_memcpy(&first, text, 4);
        __builtin_memcpy(&last, text + n - 4, 4);
        x = first | static_cast<uint64_t>(last) << 32;
    } else if (n > 0) {
        x = 0x2020202020000000u | static_cast<uint8_t>(text[0]) |
            static_cast<uint64_t>(static_cast<uint8_t>(text[n / 2])) << 8 |
            static_cast<uint64_t>(static_cast<uint8_t>(text[n - 1])) << 16;
    } else {
        return false;
    }
    return below_32(x) != 0;
}

extern DecimalCache diag_last_line;  // the line number of the last short line

// diag_text's line for the text head + body + tail (head and tail
// printable) when it is short and the body printable: put together straight
// in the stream's buffer, or on the stack. False, with nothing written,
// otherwise: the general path then shows control bytes escaped.
inline bool diag_short_line(const char* file, size_t file_len, uint32_t line, DiagKind kind, const char* head,
                            size_t head_len, const char* body, size_t body_len, const char* tail, size_t tail_len) {
    if (file_len > 128 || head_len + body_len + tail_len > 360 || diag_has_control(body, body_len)) return false;
    FILE* f = diag_stream();
    char local[512];
    char* room = stream_room(f, sizeof local);
    char* p = diag_put_bytes(room ? room : local, file, file_len);
    if (line != 0) {
        *p++ = ':';
        p = decimal_put(diag_last_line, p, line);
    }
    if (kind == DIAG_ERROR) {
        __builtin_memcpy(p, ": error: ", 9);
        p += 9;
    } else {
        __builtin_memcpy(p, ": warning: ", 11);
        p += 11;
    }
    p = diag_put_bytes(p, head, head_len);
    p = diag_put_bytes(p, body, body_len);
    p = diag_put_bytes(p, tail, tail_len);
    *p++ = '\n';
    if (room)
        stream_commit(f, p);
    else
        stream_put(f, local, static_cast<size_t>(p - local));
    return true;
}

void diag_text_joined_slow(const char* file, uint32_t line, DiagKind kind, const char* head, size_t head_len,
                           const char* body, size_t body_len, const char* tail, size_t tail_len);

// diag_text of the text head, then the n bytes at body, then tail; head and
// tail hold no control byte. file_len is the length of the file's name.
inline void diag_text_joined(const char* file, size_t file_len, uint32_t line, DiagKind kind, const char* head,
                             size_t head_len, const char* body, size_t body_len, const char* tail, size_t tail_len) {
    if (!diag_short_line(file, file_len, line, kind, head, head_len, body, body_len, tail, tail_len))
        diag_text_joined_slow(file, line, kind, head, head_len, body, body_len, tail, tail_len);
}

// The toolchain's version, shared by every program's --version.
extern const char* const TOOLCHAIN_VERSION;

// Gives stdout a 64 KiB buffer unless it is a terminal; a tool's main calls
// it before anything is written.
void buffer_console();

// Handles a lone --help or --version argument: prints HELP (or the version
// line naming PROGRAM) on stdout and returns true; the caller then exits 0.
bool standard_option(int argc, char** argv, const char* program, const char* help);

// Takes "NAME VALUE" out of argv wherever it stands before the first plain
// argument (among other "--OPTION VALUE" pairs, in any order), so the
// remaining arguments are counted as without the option.
// Returns false (and leaves *value null) when NAME is absent; a NAME with no
// value behind it is left in place, so the argument count check reports it.
bool take_option(int& argc, char** argv, const char* name, const char** value);
