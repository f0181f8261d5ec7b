// The command-line options every program shares: --help, --version and
// "--NAME VALUE" options before the file names.
#pragma once

// The toolchain's version, shared by every program's --version.
extern const char* const TOOLCHAIN_VERSION;

// Handles a lone --help or --version argument: prints HELP (or the version
// line naming PROGRAM) on stdout and returns true; the caller then exits 0.
bool standard_option(int argc, char** argv, const char* program, const char* help);

// Takes "NAME VALUE" out of argv wherever it stands before the first plain
// argument (among other "--OPTION VALUE" pairs, in any order), so the
// remaining arguments are counted as without the option.
// Returns false (and leaves *value null) when NAME is absent; a NAME with no
// value behind it is left in place, so the argument count check reports it.
bool take_option(int& argc, char** argv, const char* name, const char** value);

