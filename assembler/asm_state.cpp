#include "asm_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

AsmState as;
AsmIndexes ix;

const TableLayout TABLES[T_COUNT] = {
    {0, 64, 256, 4096, "equates"},  {16, 32, 512, 8192, "labels"},
    {32, 32, 512, 16384, "gotos"},  {64, 32, 512, 16384, "PROCS"},
    {96, 32, 512, 16384, "CALLS"},  {128, 32, 512, 16384, "VARS"},
    {160, 32, 512, 16384, "SEEKS"},
};

void asm_reset() {
    std::memset(&as, 0, sizeof as);
    as.object_kind = 'S';
    as.console_at_line_start = true;
    ix.equates.clear();
    ix.labels.clear();
    ix.goto_high.clear();
    ix.loops_reported.clear();
}

void con_printf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n <= 0) return;
    size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    std::fwrite(buf, 1, len, stdout);
    as.console_at_line_start = buf[len - 1] == '\n';
}

void con_putc(uint8_t c) {
    std::fputc(c, stdout);
    as.console_at_line_start = c == '\n';
}

void asm_error(const char* problem, const char* text) {
    if (!as.console_at_line_start) con_printf("\n");
    con_printf("Error %s (Line %u): '%s'\n", problem, as.line_counter, text);
    as.error_count++;
}
