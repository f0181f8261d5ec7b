// printf-style formatting of problem lines without the C library's
// general machinery, which costs more than the rest of a line put
// together when a source draws a problem on every line.
#pragma once
#include <cstdarg>
#include <cstddef>

// vsnprintf for the conversions problem texts use: %s, %c, %d, %u, %x and
// %X, numbers with an optional 0 flag and width, and %%. Writes up to
// size - 1 bytes and a NUL, and returns the whole length, as vsnprintf
// does; any other conversion is left to vsnprintf itself.
int text_vformat(char* out, size_t size, const char* fmt, va_list ap);
