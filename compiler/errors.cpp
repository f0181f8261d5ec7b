// Error lines for the cases the compiler refuses: each names the source line
// and counts as an error, so no object file is written.
#include <cstdarg>
#include <cstdio>

#include "karvel.h"

namespace {

// Line-number cursor: the line of cursor_pos. Error positions mostly move
// forward, so counting from the last one keeps many messages linear.
uint32_t cursor_pos;
uint32_t cursor_line = 1;
bool once_done[ONCE_COUNT];

uint8_t source_byte(uint32_t pos) {
    ems_map(0, static_cast<uint16_t>(pos >> 14), source_handle);
    return source_window[pos & 0x3FFF];
}

void vreport(const char* fmt, va_list ap) {
    std::printf("Error (Line %u): ", static_cast<unsigned>(source_line(source_pos)));
    std::vprintf(fmt, ap);
    std::printf("\n");
    error_count++;
}

}  // namespace

void errors_reset() {
    cursor_pos = 0;
    cursor_line = 1;
    for (bool& b : once_done) b = false;
}

uint32_t source_line(uint32_t pos) {
    if (pos > source_size) pos = source_size;
    if (source_handle == 0) return cursor_line;
    while (cursor_pos < pos) {
        if (source_byte(cursor_pos) == 10) cursor_line++;
        cursor_pos++;
    }
    while (cursor_pos > pos) {
        cursor_pos--;
        if (source_byte(cursor_pos) == 10) cursor_line--;
    }
    return cursor_line;
}

void report_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
}

void report_once(OnceId id, const char* fmt, ...) {
    if (once_done[id]) return;
    once_done[id] = true;
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
}

void report_end_of_source(const char* where) { report_once(ONCE_EOS, "source ends %s", where); }
