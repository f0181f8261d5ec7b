// Error and warning lines. Each problem is printed on the console where it
// is found (the compiler's own text) and once more on stderr in the form
// make and editors read, naming the source file and the line.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "decimal_format.h"
#include "diagnostics.h"
#include "karvel.h"
#include "text_format.h"

namespace {

// "Error (Line N): TEXT" or "Warning (Line N): TEXT" on stdout, put
// together without printf and written in one piece (len, below 768, is
// TEXT's length).
void console_problem(DiagKind kind, uint32_t line, const char* text, size_t len) {
    char local[800];
    char* p = local;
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
    fwrite_unlocked(local, 1, static_cast<size_t>(p - local), stdout);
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

const uint8_t* page_for_line_count(uint32_t page) {
    take_source_page(page * EMS_PAGE_SIZE);
    return compiler.source_page_bytes;
}

}  // namespace

uint32_t source_line(uint32_t pos) {
    if (compiler.source_handle == 0) return 1;  // no source loaded (stage tests)
    return source_line_of(compiler.source_lines, compiler.source_size, page_for_line_count, pos);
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

// At the end the position is past the last byte, which is the line feed of
// the last line when the file ends with one: the line named is the one that
// byte ends, the source's last line, not the line after it.
void report_end_of_source(const char* where) {
    if (compiler.once_done[ONCE_EOS]) return;
    compiler.once_done[ONCE_EOS] = true;
    uint32_t pos = compiler.source_pos;
    if (pos >= compiler.source_size && compiler.source_size > 0) pos = compiler.source_size - 1;
    report_error_at(pos, "source ends %s", where);
}

void report_undefined(uint32_t pos, const char* name) {
    // Both lines put together without printf: a source may use an undefined
    // name on every line.
    size_t n = std::strlen(name);
    fwrite_unlocked("Error:Undefined symbol '", 1, 24, stdout);
    fwrite_unlocked(name, 1, n, stdout);
    fwrite_unlocked("'\n", 1, 2, stdout);
    // The text as it was always cut: 71 bytes at most.
    constexpr size_t TEXT_MAX = NAME_BUFFER + 40 - 1, HEAD = 18;
    bool whole = HEAD + n + 1 <= TEXT_MAX;
    diag_text_joined(compiler.source_name, source_name_length(), source_line(pos), DIAG_ERROR, "undefined symbol '", HEAD, name,
                     whole ? n : TEXT_MAX - HEAD, "'", whole ? 1 : 0);
    compiler.error_count++;
    note_c_habit(pos, name);
}

void report_note_at(uint32_t pos, const char* fmt, ...) {
    char text[768];
    va_list ap;
    va_start(ap, fmt);
    text_vformat(text, sizeof text, fmt, ap);
    va_end(ap);
    diag_text(compiler.source_name, source_line(pos), DIAG_NOTE, text);
}

void report_missing_label(uint32_t line, const char* name, uint16_t goto_index) {
    std::printf("Error Can't find label (%s) [%d:%d]\n", name, goto_index / 512, goto_index % 512);
    char text[NAME_BUFFER + 40];
    std::snprintf(text, sizeof text, "can't find label '%s'", name);
    diag_text(compiler.source_name, line, DIAG_ERROR, text);
    compiler.error_count++;
}

void report_file_problem(const char* file, const char* text) { diag(file, 0, DIAG_ERROR, "%s", text); }
