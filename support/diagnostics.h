// Problem lines on stderr in the form make, editors' error lists and CI logs
// read: "FILE:LINE: error: TEXT", or "FILE: error: TEXT" for a problem of a
// whole file (line 0). The console text on stdout is separate and unchanged.
#pragma once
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

// diag_text of the text head, then the n bytes at body, then tail; head and
// tail hold no control byte.
void diag_text_joined(const char* file, uint32_t line, DiagKind kind, const char* head, size_t head_len,
                      const char* body, size_t body_len, const char* tail, size_t tail_len);

// Writes value in decimal at out (room for 10 bytes) and returns the end, as
// std::to_chars does; a number equal to or one more than the last one given
// to the same cache takes its digits from that one's, as line numbers of
// problems in source order mostly are.
struct DecimalCache {
    uint32_t value;
    uint8_t length;  // 0: nothing cached yet
    char digits[10];
};
void decimal_step(DecimalCache& cache, uint32_t value);
inline char* decimal_put(DecimalCache& cache, char* out, uint32_t value) {
    if (cache.length != 0 && value == cache.value + 1 && cache.digits[cache.length - 1] != '9' && value != 0) {
        cache.digits[cache.length - 1]++;
        cache.value = value;
    } else if (cache.length == 0 || value != cache.value) {
        decimal_step(cache, value);
    }
    __builtin_memcpy(out, cache.digits, sizeof cache.digits);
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
