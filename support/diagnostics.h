// Problem lines on stderr in the form make, editors' error lists and CI logs
// read: "FILE:LINE: error: TEXT", or "FILE: error: TEXT" for a problem of a
// whole file (line 0). The console text on stdout is separate and unchanged.
#pragma once
#include <cstdint>

enum DiagKind : uint8_t { DIAG_ERROR, DIAG_WARNING };

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// The same line with TEXT written as it is, except that control bytes (a tab,
// a line end, others) are written escaped (\t, \r, \n, \xNN), so a name or
// a piece of source read from a file keeps its problem on one line.
void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text);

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
