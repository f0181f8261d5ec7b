/*
 * Swaps the stdout pointer itself for a stream on /dev/null and later puts it back, so code
 * printing through stdout needs no check.
 */
#include "quiet_console.h"

#include <cstdio>

#include "diagnostics.h"

bool console_quiet = false;

namespace {
FILE* saved_stdout = nullptr;
}

void console_quiet_begin() {
    if (console_quiet) return;
    FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) return;  // the console then stays as it is
    // Otherwise text already buffered would stay unseen until the stream is restored.
    std::fflush(stdout);
    saved_stdout = stdout;
    stdout = sink;
    console_quiet = true;
}

void console_quiet_end() {
    if (!console_quiet) return;
    std::fclose(stdout);
    stdout = saved_stdout;
    saved_stdout = nullptr;
    console_quiet = false;
}

void print_problem_text(const std::string& line) {
    std::fflush(stdout);
    problem_flush();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
