// Error and warning lines. Each problem is printed on the console where it
// is found (the compiler's own text) and once more on stderr in the form
// make and editors read, naming the source file and the line.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "decimal_format.h"
#include "diagnostics.h"
#include "karvel.h"
#include "stream_buffer.h"
#include "text_format.h"

namespace {

// Line feeds among the source bytes [from, to), counted a page at a time.
uint32_t line_feeds(uint32_t from, uint32_t to) {
    uint32_t n = 0;
    while (from < to) {
        if (from - compiler.source_shown_start >= compiler.source_shown_length) show_source_page(from);
        uint32_t end = (from | 0x3FFF) + 1 < to ? (from | 0x3FFF) + 1 : to;
        n += count_line_feeds(compiler.source_shown_bytes + (from & 0x3FFF), end - from);
        from = end;
    }
    return n;
}

// "Error (Line N): TEXT" or "Warning (Line N): TEXT" on stdout, put
// together in its buffer (len, below 768, is TEXT's length).
void console_problem(DiagKind kind, uint32_t line, const char* text, size_t len) {
    char local[800];
    char* room = stream_room(stdout, sizeof local);
    char* p = room ? room : local;
    if (kind == DIAG_ERROR) {
        std::memcpy(p, "Error (Line ", 12);
        p += 12;
    } else {
        std::memcpy(p, "Warning (Line ", 14);
        p += 14;
    }
    p = decimal_put(compiler.console_line_number, p, line);
    std::memcpy(p, "): ", 3);
    std::memcpy(p + 3, text, len);
    p += 3 + len;
    *p++ = '\n';
    if (room)
        stream_commit(stdout, p);
    else
        stream_put(stdout, local, static_cast<size_t>(p - local));
}

size_t source_name_length() {
    if (compiler.measured_name != compiler.source_name) {
        compiler.measured_name = compiler.source_name;
        compiler.measured_length = std::strlen(compiler.source_name);
    }
    return compiler.measured_length;
}

void vreport(uint32_t pos, DiagKind kind, const char* fmt, va_list ap) {
    char text[768];
    const char* shown = fmt;  // a message without arguments is its format
    size_t len = std::strlen(fmt);
    if (std::memchr(fmt, '%', len) != nullptr || len >= sizeof text) {
        text_vformat(text, sizeof text, fmt, ap);
        shown = text;
        len = std::strlen(text);
    }
    uint32_t line = source_line(pos);
    console_problem(kind, line, shown, len);
    diag_text_joined(compiler.source_name, source_name_length(), line, kind, "", 0, shown, len, "", 0);
    if (kind == DIAG_ERROR)
        compiler.error_count++;
    else
        compiler.warning_count++;
}

}  // namespace

uint32_t count_line_feeds(const uint8_t* p, uint32_t n) {
    // Eight bytes at a time: a byte equal to LF becomes 0x01 in `hits`,
    // summed bytewise for at most 255 words before the lanes are added up
    // (in 16-bit lanes, which hold the sum of eight).
    constexpr uint64_t ONES = 0x0101010101010101u, LOW7 = 0x7F7F7F7F7F7F7F7Fu;
    uint32_t total = 0;
    uint32_t i = 0;
    while (n - i >= 8) {
        uint64_t lanes = 0;
        for (uint32_t k = 0; k < 255 && n - i >= 8; k++, i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            uint64_t x = w ^ (ONES * 10);
            uint64_t zero_bytes = ~(((x & LOW7) + LOW7) | x) & (ONES << 7);
            lanes += zero_bytes >> 7;
        }
        constexpr uint64_t EVEN = 0x00FF00FF00FF00FFu;
        uint64_t pairs = (lanes & EVEN) + (lanes >> 8 & EVEN);  // four 16-bit sums of at most 510
        total += static_cast<uint32_t>((pairs * 0x0001000100010001u) >> 48);
    }
    for (; i < n; i++) total += p[i] == 10;
    return total;
}

uint32_t source_line(uint32_t pos) {
    if (pos > compiler.source_size) pos = compiler.source_size;
    if (compiler.source_handle == 0) return compiler.line_cursor_line;
    if (compiler.line_cursor_pos < pos)
        compiler.line_cursor_line += line_feeds(compiler.line_cursor_pos, pos);
    else
        compiler.line_cursor_line -= line_feeds(pos, compiler.line_cursor_pos);
    compiler.line_cursor_pos = pos;
    return compiler.line_cursor_line;
}

void report_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(compiler.source_pos, DIAG_ERROR, fmt, ap);
    va_end(ap);
}

void report_error_at(uint32_t pos, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(pos, DIAG_ERROR, fmt, ap);
    va_end(ap);
}

void report_warning_at(uint32_t pos, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(pos, DIAG_WARNING, fmt, ap);
    va_end(ap);
}

void report_once(OnceId id, const char* fmt, ...) {
    if (compiler.once_done[id]) return;
    compiler.once_done[id] = true;
    va_list ap;
    va_start(ap, fmt);
    vreport(compiler.source_pos, DIAG_ERROR, fmt, ap);
    va_end(ap);
}

void report_end_of_source(const char* where) { report_once(ONCE_EOS, "source ends %s", where); }

void report_undefined(uint32_t pos, const char* name) {
    // Both lines put together without printf: a source may use an undefined
    // name on every line.
    size_t n = std::strlen(name);
    stream_put(stdout, "Error:Undefined symbol '", 24);
    stream_put(stdout, name, n);
    stream_put(stdout, "'\n", 2);
    // The text as it was always cut: 71 bytes at most.
    constexpr size_t TEXT_MAX = NAME_BUFFER + 40 - 1, HEAD = 18;
    bool whole = HEAD + n + 1 <= TEXT_MAX;
    diag_text_joined(compiler.source_name, source_name_length(), source_line(pos), DIAG_ERROR, "undefined symbol '", HEAD, name,
                     whole ? n : TEXT_MAX - HEAD, "'", whole ? 1 : 0);
    compiler.error_count++;
}

void report_missing_label(uint32_t line, const char* name, uint16_t goto_index) {
    std::printf("Error Can't find label (%s) [%d:%d]\n", name, goto_index / 512, goto_index % 512);
    char text[NAME_BUFFER + 40];
    std::snprintf(text, sizeof text, "can't find label '%s'", name);
    diag_text(compiler.source_name, line, DIAG_ERROR, text);
    compiler.error_count++;
}

void report_file_problem(const char* file, const char* text) { diag(file, 0, DIAG_ERROR, "%s", text); }
