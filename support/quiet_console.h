// -q / --quiet: the console text (banner, progress, summary and the
// console's copies of problems) goes nowhere, while the problem lines on
// stderr stay, so a quiet run prints only its problems.
#pragma once
#include <string>

extern bool console_quiet;
// Points stdout at a sink that discards; the problem lines, which follow
// the console text when stdout and stderr are one file, then go to stderr
// alone.
void console_quiet_begin();
// Closes the sink and gives stdout back.
void console_quiet_end();

// A line of the command line's problems (a usage line) on stderr, after
// the problem lines before it.
void print_problem_text(const std::string& line);
