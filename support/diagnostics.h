// Problem lines on stderr in the form make, editors' error lists and CI logs
// read: "FILE:LINE: error: TEXT", or "FILE: error: TEXT" for a problem of a
// whole file (line 0). The console text on stdout is separate and unchanged.
//
// Control bytes in the file's name and in the text (a tab, a line end,
// others) are written escaped (\t, \r, \n, \xNN), so each problem stays on
// one line. Each line reaches its file descriptor before the tool can be
// ended without it: at once when stderr is a terminal or a pipe, or joins
// stdout (one file: the line follows the console text before it, as if
// stdout were flushed before each line); in blocks otherwise (a file,
// /dev/null), written out before any output file is opened, at exit and
// when a signal ends the tool. A test's own streams in place of stdout and
// stderr (memory streams) are written with fwrite and nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

#include "options.h"  // every program that writes problem lines reads its options with it

// A note follows an error or a warning and says more about it; it is not
// counted.
enum DiagKind : uint8_t { DIAG_ERROR, DIAG_WARNING, DIAG_NOTE };

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The same line with TEXT written as it is, control bytes escaped.
void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text);

// diag_text of the text head, then the n bytes at body (up to a NUL among
// them), then tail. file_len is the length of the file's name.
void diag_text_joined(const char* file, size_t file_len, uint32_t line, DiagKind kind, const char* head,
                      size_t head_len, const char* body, size_t body_len, const char* tail, size_t tail_len);

// Writes out the problem lines held back; done before outputs are written
// and at exit, and by the drivers before they return.
void problem_flush();

// Descriptors 0 to 2 that are closed are opened on /dev/null for reading,
// so that no file the tool opens takes their place (its console text would
// land in an object) and writing to a closed stdout still fails.
void guard_standard_descriptors();

// Called first thing by a program's main: guard_standard_descriptors, and
// stdout gets a 64 KiB buffer unless it is a terminal.
void buffer_console();
