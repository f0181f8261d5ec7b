// Console text put together straight in the buffer of a stdio stream (the
// only code that reaches into glibc's FILE): a line costs one copy rather
// than a call per piece.
#pragma once
#include <cstddef>
#include <cstdio>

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
